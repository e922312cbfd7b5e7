#!/usr/bin/env bash
# A DJ mix of the real-music set: each song's stretch from 15 s to 80 s, one after another,
# each change an 8-bar crossfade (bars of the song going out), so the tempo and the phase
# change under the tracker as in a club. Prints a markdown table: per change, the beats of
# the incoming song missed from the crossfade's middle until the beat grid is followed again,
# and the time from the crossfade's end until it is locked (from there on every beat correct
# by the CMLt rule, up to the next crossfade), on the notated grid and on the best of it,
# double tempo and half tempo on either phase (the light levels).
#   tools/beat-eval/djmix.sh REALSET BIN_DIR WORK_DIR ZRVFOLLOW
# ZRV_DJMIX_ARGS are added to zrvfollow's command (e.g. "--activation net"); ZRV_DJMIX_FROM and
# ZRV_DJMIX_TO set the stretch of each song (seconds, 15 and 80 unless set).
set -euo pipefail
set_dir=${1:?usage: tools/beat-eval/djmix.sh REALSET BIN_DIR WORK_DIR ZRVFOLLOW}
bin=${2:?}
work=${3:?}
follow=${4:?}
mkdir -p "$work"
from=${ZRV_DJMIX_FROM:-15} to=${ZRV_DJMIX_TO:-80}

# Lay out the songs: start of each in the mix, its crossfade length in, the truth.
names=() starts=() fades=()
offset=0 parts=() prev_fade=0
: >"$work/mix.beats"
while read -r name _ _ _; do
    bpm=$(awk -v f="$from" -v t="$to" '$1 >= f && $1 < t { if (p) s = s + $1 - p; n++; p = $1 }
        END { printf "%.3f", 60 / (s / (n - 1)) }' "$set_dir/$name.beats")
    fade_out=$(awk -v b="$bpm" 'BEGIN { printf "%.3f", 32 * 60 / b }')
    start=$(awk -v o="$offset" -v f="$prev_fade" 'BEGIN { printf "%.3f", o - f }')
    names+=("$name") starts+=("$start") fades+=("$prev_fade")
    sox -q "$set_dir/$name.wav" "$work/$name.part.wav" trim "$from" "$((to - from))" \
        fade t "$prev_fade" "$((to - from))" "$fade_out" pad "$start" 0
    parts+=("$work/$name.part.wav")
    offset=$(awk -v s="$start" 'BEGIN { printf "%.3f", s + '"$((to - from))"' }')
    prev_fade=$fade_out
done <"$set_dir/tracks.txt"
sox -q -m "${parts[@]}" "$work/mix.wav" gain -n -1

# Truth: each song's beats inside its stretch; in a crossfade, the outgoing song's up to its
# middle and the incoming one's after.
n=${#names[@]}
for ((i = 0; i < n; i++)); do
    lo=$(awk -v s="${starts[$i]}" -v f="${fades[$i]}" 'BEGIN { print s + f / 2 }')
    if ((i + 1 < n)); then hi=$(awk -v s="${starts[$((i + 1))]}" -v f="${fades[$((i + 1))]}" 'BEGIN { print s + f / 2 }'); else hi=1e9; fi
    awk -v f="$from" -v t="$to" -v s="${starts[$i]}" -v lo="$lo" -v hi="$hi" \
        '$1 >= f && $1 < t { x = $1 - f + s; if (x >= lo && x < hi) printf "%.6f\n", x }' "$set_dir/${names[$i]}.beats" >>"$work/mix.beats"
done
# shellcheck disable=SC2086 # the arguments are words
"$follow" --beats ${ZRV_DJMIX_ARGS:-} --detect "$work/mix.wav" >"$work/mix.detected"

echo "| change | tempo out -> in | beats missed | re-locked after the fade (s) | at a light level (s) |"
echo "|---|---|---|---|---|"
for ((i = 1; i < n; i++)); do
    mid=$(awk -v s="${starts[$i]}" -v f="${fades[$i]}" 'BEGIN { print s + f / 2 }')
    fade_end=$(awk -v s="${starts[$i]}" -v f="${fades[$i]}" 'BEGIN { print s + f }')
    if ((i + 1 < n)); then end=${starts[$((i + 1))]}; else end=1e9; fi
    awk -v a="$mid" -v b="$end" '$1 >= a && $1 < b' "$work/mix.beats" >"$work/seg.truth"
    awk -v a="$mid" -v b="$end" '$1 >= a - 0.07 && $1 < b' "$work/mix.detected" >"$work/seg.det"
    lock=$("$bin/beat_score" --grid --from 0 "$work/seg.truth" "$work/seg.det" | awk '{ print $6 }')
    missed=$(awk -v l="$lock" 'NR == FNR { d[++k] = $1; next } l < 0 || $1 < l - 0.07 {
            hit = 0; for (j = 1; j <= k; j++) if ((d[j] - $1) ^ 2 <= 0.0049) hit = 1
            if (!hit) m++ } END { print m + 0 }' "$work/seg.det" "$work/seg.truth")
    tempo_out=$(awk -v a="${starts[$i]}" -v b="$mid" '$1 >= a && $1 < b { if (p) { s += $1 - p; c++ } p = $1 } END { printf "%.0f", c ? 60 * c / s : 0 }' "$work/mix.beats")
    tempo_in=$(awk 'NR > 1 { s += $1 - p; c++ } { p = $1 } END { printf "%.0f", c ? 60 * c / s : 0 }' "$work/seg.truth")
    relock=$(awk -v l="$lock" -v e="$fade_end" 'BEGIN { if (l < 0) print "never"; else printf "%.1f", l - e }')
    # For the lights double and half tempo on either phase are right too: the earliest lock
    # on any of those grids.
    awk 'NR > 1 { printf "%.6f\n", (p + $1) / 2 } { print; p = $1 }' "$work/seg.truth" >"$work/seg.double"
    awk 'NR % 2 == 1' "$work/seg.truth" >"$work/seg.half1"
    awk 'NR % 2 == 0' "$work/seg.truth" >"$work/seg.half2"
    light=$(for grid in truth double half1 half2; do
        "$bin/beat_score" --grid --from 0 "$work/seg.$grid" "$work/seg.det" | awk '{ print $6 }'
    done | awk -v e="$fade_end" '$1 >= 0 && (best == "" || $1 < best) { best = $1 }
        END { if (best == "") print "never"; else printf "%.1f", best - e }')
    echo "| ${names[$((i - 1))]} -> ${names[$i]} | $tempo_out -> $tempo_in | $missed | $relock | $light |"
done
echo
