#!/usr/bin/env bash
# Scores beat trackers against the notated beat grid of the real-music set and prints a
# markdown section:
#   tools/beat-eval/beatscore.sh REALSET BIN_DIR WORK_DIR [ZRVFOLLOW] [TITLE]
# REALSET is what tools/beat-eval/realset.sh wrote (NAME.wav, NAME.beats); BIN_DIR holds beat_score and
# track_beats. Roads: the beat tracker (through `zrvfollow --detect --beats` when ZRVFOLLOW is
# given and has --beats, else through track_beats), the kick follower (`zrvfollow --detect`),
# aubiotrack, and essentia.js's two offline trackers (tools/beat-eval/essentia, after `npm install`
# there). ZRV_BEATSCORE_ROADS limits the roads. The outputs of the roads that run on files
# alone (aubiotrack, essentia.js) are kept in WORK_DIR and reused.
set -euo pipefail
set_dir=${1:?usage: tools/beat-eval/beatscore.sh REALSET BIN_DIR WORK_DIR [ZRVFOLLOW] [TITLE]}
bin=${2:?}
work=${3:?}
follow=${4:-}
title=${5:-Beats in real music}
here=$(cd "$(dirname "$0")" && pwd)
from=5
mkdir -p "$work"

roads=(beats kicks aubiotrack essentia-degara essentia-multifeature)
if [ -n "${ZRV_BEATSCORE_ROADS:-}" ]; then read -r -a roads <<<"$ZRV_BEATSCORE_ROADS"; fi
has_road() { [[ " ${roads[*]} " == *" $1 "* ]]; }
has_follow() { [ -n "$follow" ] && [ -x "$follow" ]; }
follow_beats=false
has_follow && "$follow" --help 2>&1 | grep -q -- --beats && follow_beats=true
if has_road kicks && ! has_follow; then
    echo "beatscore: no zrvfollow given; the kicks road is left out." >&2
    read -r -a roads <<<"$(printf '%s ' "${roads[@]}" | sed 's/\bkicks //')"
fi
essentia=$here/essentia
if { has_road essentia-degara || has_road essentia-multifeature; } && [ ! -d "$essentia/node_modules/essentia.js" ]; then
    echo "beatscore: essentia.js is missing; run (cd tools/beat-eval/essentia && npm install) first." >&2
    exit 1
fi
# cached OUT CMD...: runs CMD into OUT unless OUT is newer than the set's tracks.txt.
cached() {
    local out=$1
    shift
    [ -s "$out" ] && [ "$out" -nt "$set_dir/tracks.txt" ] && return 0
    "$@" >"$out.new" 2>/dev/null
    mv "$out.new" "$out"
}

while read -r name _ _ _; do
    wav=$set_dir/$name.wav
    d=$work/$name
    if has_road beats; then
        if $follow_beats; then
            "$follow" --beats --detect "$wav" >"$d.beats"
        else
            "$bin/track_beats" "$wav" >"$d.beats"
        fi
    fi
    if has_road kicks; then
        if $follow_beats; then "$follow" --kicks --detect "$wav" >"$d.kicks"; else "$follow" --detect "$wav" >"$d.kicks"; fi
    fi
    has_road aubiotrack && cached "$d.aubiotrack" aubiotrack -i "$wav"
    has_road essentia-degara && cached "$d.essentia-degara" node "$essentia/track.js" BeatTrackerDegara "$wav"
    has_road essentia-multifeature && cached "$d.essentia-multifeature" node "$essentia/track.js" BeatTrackerMultiFeature "$wav"
done <"$set_dir/tracks.txt"

# rows: name road F CMLc CMLt AMLc AMLt lock (lock: seconds from the first scored beat)
while read -r name _ _ _; do
    first=$(awk -v f="$from" '$1 >= f { print $1; exit }' "$set_dir/$name.beats")
    for r in "${roads[@]}"; do
        echo "$name $r $("$bin/beat_score" --grid --from "$from" "$set_dir/$name.beats" "$work/$name.$r") $first"
    done
done <"$set_dir/tracks.txt" >"$work/rows"

echo "### $title"
echo
printf '| track | BPM | meter |'
for r in "${roads[@]}"; do printf ' %s |' "$r"; done
echo
printf '|---|---|---|'
for _ in "${roads[@]}"; do printf -- '---|'; done
echo
while read -r name _ _ _; do
    bpm=$(awk 'NR > 1 { print $1 - p } { p = $1 }' "$set_dir/$name.beats" | sort -n |
        awk '{ a[NR] = $1 } END { printf "%.0f", 60 / a[int(NR / 2) + 1] }')
    meter=$(awk '{ if ($2 > m) m = $2 } END { print m }' "$set_dir/$name.beats")
    printf '| %s | %s | %s |' "$name" "$bpm" "$meter"
    for r in "${roads[@]}"; do
        awk -v n="$name" -v r="$r" '$1 == n && $2 == r {
            lock = $8 < 0 ? "never" : sprintf("%.1f", $8 - $9)
            printf " %.2f / %.2f / %.2f / %s |", $3, $5, $7, lock }' "$work/rows"
    done
    echo
done <"$set_dir/tracks.txt"
printf '| **mean** | | |'
for r in "${roads[@]}"; do
    awk -v r="$r" '$2 == r { f += $3; c += $5; a += $7; k++; if ($8 >= 0) { l += $8 - $9; m++ } }
        END { printf " **%.3f / %.3f / %.3f** / %s |", f / k, c / k, a / k, m ? sprintf("%.1f (%d)", l / m, m) : "never" }' "$work/rows"
done
echo
echo
if has_road beats; then
    # The bar: of the beats fired within 70 ms of a true beat, those with its place in the bar.
    while read -r name _ _ _; do
        awk -v from="$from" 'NR == FNR { t[++k] = $1; b[k] = $2; next }
            $1 >= from { for (i = 1; i <= k; i++) if (($1 - t[i]) ^ 2 <= 0.0049) { h++; if ($2 == b[i]) ok++; break } }
            END { print h + 0, ok + 0 }' "$set_dir/$name.beats" "$work/$name.beats"
    done <"$set_dir/tracks.txt" | awk '{ h += $1; ok += $2 } END {
        printf "Downbeat: of the beats road'"'"'s %d beats within 70 ms of a true one, %.2f have its place in the bar (chance: 0.25 in 4/4).\n\n", h, h ? ok / h : 0 }'
fi
