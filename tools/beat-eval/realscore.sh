#!/usr/bin/env bash
# Scores every beat road on the real-music set and prints the markdown section:
#   tools/beat-eval/realscore.sh REALSET BIN_DIR WORK_DIR [ZRVFOLLOW]
# REALSET is what tools/beat-eval/realset.sh wrote; BIN_DIR holds detect_beats and beat_score;
# ZRVFOLLOW, when given and executable, is scored through `zrvfollow --kicks --detect`: the
# kick follower (its default is the beat grid, scored against beats by beatscore.sh).
# ZRV_REALSCORE_ROADS limits the roads (names as in the tables), for quick tuning runs.
# ZRV_REALSCORE_BRIEF=TITLE prints only the F table under that title (the same songs
# rendered with another sound font, say).
# The awk programs handed to road_cells are for awk to read, not the shell:
# shellcheck disable=SC2016
set -euo pipefail
set_dir=${1:?usage: tools/beat-eval/realscore.sh REALSET BIN_DIR WORK_DIR [ZRVFOLLOW]}
bin=${2:?}
work=${3:?}
follow=${4:-}
mkdir -p "$work"
from=5
thresholds=(0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 1.0 1.2)

roads=(plugin-default plugin-tempo aubioonset aubioonset-best aubiotrack)
[ -n "$follow" ] && [ -x "$follow" ] && roads=(zrvfollow "${roads[@]}")
if [ -n "${ZRV_REALSCORE_ROADS:-}" ]; then read -r -a roads <<<"$ZRV_REALSCORE_ROADS"; fi
has_road() { [[ " ${roads[*]} " == *" $1 "* ]]; }

# The desired tempo a user would set: the spinner's step (60 BPM) nearest the kicks' rate.
desired_for() {
    awk 'NR > 1 { print $1 - p } { p = $1 }' "$1" | sort -n |
        awk '{ a[NR] = $1 } END { b = 60 / a[int(NR / 2) + 1]; s = int(b / 60 + 0.5) * 60; print s < 60 ? 60 : s }'
}
# Keeps the lines from FROM seconds on (detections from FROM - 70 ms, so none is cut off).
after() { awk -v t="$2" '$1 >= t' "$1"; }
# Median time from each true kick (from $from s) to the nearest detection within 70 ms, in ms:
# how late a road fires when it fires on the kick.
lag_ms() {
    awk -v from="$from" 'NR == FNR { d[++n] = $1; next }
        $1 >= from { b = 1; for (i = 1; i <= n; i++) { x = d[i] - $1; if (x * x < b * b) b = x }
                     if (b > -0.07 && b < 0.07) print b * 1000 }' "$2" "$1" |
        sort -n | awk '{ a[NR] = $1 } END { if (NR) printf "%.1f", a[int((NR + 1) / 2)]; else printf "nan" }'
}
# "F P R" of DETECTED against TRUTH, whole track or from $from s.
scores() {
    local truth=$1 det=$2
    "$bin/beat_score" "$truth" "$det" 70 | awk '{ printf "%s %s %s", $1, $2, $3 }'
    printf ' '
    "$bin/beat_score" <(after "$truth" "$from") <(after "$det" "$(awk -v f="$from" 'BEGIN { print f - 0.07 }')") 70 |
        awk '{ printf "%s %s %s\n", $1, $2, $3 }'
}

while read -r name _ _ _; do
    wav=$set_dir/$name.wav
    truth=$set_dir/$name.kicks
    d=$work/$name
    if has_road zrvfollow && ! "$follow" --kicks --detect "$wav" >"$d.zrvfollow" 2>"$d.zrvfollow.err"; then
        echo "realscore: zrvfollow --kicks --detect failed on $wav: $(cat "$d.zrvfollow.err")" >&2
        exit 1
    fi
    has_road plugin-default && "$bin/detect_beats" "$wav" 60 >"$d.plugin-default"
    has_road plugin-tempo && "$bin/detect_beats" "$wav" "$(desired_for "$truth")" >"$d.plugin-tempo"
    has_road aubioonset && aubioonset -i "$wav" >"$d.aubioonset" 2>/dev/null
    has_road aubiotrack && aubiotrack -i "$wav" >"$d.aubiotrack" 2>/dev/null
    if has_road aubioonset-best; then
        for t in "${thresholds[@]}"; do aubioonset -t "$t" -i "$wav" >"$d.onset-$t" 2>/dev/null; done
    fi
done <"$set_dir/tracks.txt"

# aubioonset's best single threshold over the whole set (highest mean F from $from s).
best=""
if has_road aubioonset-best; then
    best=$(for t in "${thresholds[@]}"; do
        while read -r name _ _ _; do
            echo "$t $(scores "$set_dir/$name.kicks" "$work/$name.onset-$t")"
        done <"$set_dir/tracks.txt"
    done | awk '{ s[$1] += $5; n[$1]++ } END { for (t in s) print s[t] / n[t], t }' | sort -rn | head -n 1 | awk '{ print $2 }')
    while read -r name _ _ _; do cp "$work/$name.onset-$best" "$work/$name.aubioonset-best"; done <"$set_dir/tracks.txt"
fi

: >"$work/rows"
while read -r name bpm _ package; do
    for r in "${roads[@]}"; do
        echo "$name $bpm $package $r $(scores "$set_dir/$name.kicks" "$work/$name.$r") $(lag_ms "$set_dir/$name.kicks" "$work/$name.$r")"
    done
done <"$set_dir/tracks.txt" >"$work/rows"

n_tracks=$(wc -l <"$set_dir/tracks.txt")
# table_head LEAD RULE SUFFIX: a table's head, the lead columns then one column per road.
table_head() {
    printf '%s' "$1"
    for r in "${roads[@]}"; do printf ' %s%s |' "$r" "$3"; done
    echo
    printf '%s' "$2"
    for _ in "${roads[@]}"; do printf -- '---|'; done
    echo
}
# road_cells PROGRAM [TRACK]: one table cell per road, PROGRAM an awk program over the
# rows with n = the track and r = the road.
road_cells() {
    for r in "${roads[@]}"; do awk -v n="${2:-}" -v r="$r" "$1" "$work/rows"; done
}
# f_table: F per track, whole track / from $from s, one column per road, and the mean.
f_table() {
    table_head '| track | BPM | kicks |' '|---|---|---|' ''
    while read -r name bpm _ _; do
        printf '| %s | %s | %s |' "$name" "$bpm" "$(wc -l <"$set_dir/$name.kicks")"
        road_cells '$1 == n && $4 == r { printf " %.2f / %.2f |", $5, $8 }' "$name"
        echo
    done <"$set_dir/tracks.txt"
    printf '| **mean** | | |'
    road_cells '$4 == r { a += $5; b += $8; k++ } END { printf " **%.3f / %.3f** |", a / k, b / k }'
    echo
    echo
    if has_road zrvfollow && has_road aubioonset-best; then
        awk '$4 == "zrvfollow" { z[$1] = $8 } $4 == "aubioonset-best" { a[$1] = $8 }
            END { for (n in z) { t++; if (z[n] > a[n]) w++ }
                  printf "zrvfollow is ahead of aubioonset-best (F from 5 s) on %d of the %d tracks.\n\n", w, t }' "$work/rows"
    fi
}
if [ -n "${ZRV_REALSCORE_BRIEF:-}" ]; then
    echo "#### $ZRV_REALSCORE_BRIEF (F whole track / from $from s; aubioonset-best here -t ${best:-n/a})"
    echo
    f_table
    exit 0
fi
echo "## 6. Kicks in real music"
echo
echo "Method: \`tools/beat-eval/realset.sh\` renders $n_tracks General MIDI songs from Debian's game packages"
echo "(openttd-openmsx, planetblupi-music-midi) with fluidsynth and the FluidR3_GM sound font to"
echo "44.1 kHz mono WAV (first 80 s, peak -1 dBFS); the truth is every note-on of keys 35/36 on MIDI"
echo "channel 10 with the tempo map applied. Roads: \`zrvfollow --kicks --detect\` (when given); the plug-in"
echo "road through \`detect_beats\` (vishost's spectrum and frame pacing, the plug-in's detector and"
echo "regulation on the virtual clock) with the panel's start position, desired tempo 60 BPM"
echo "(\"plugin-default\"), and with the desired tempo set to the spinner value (a multiple of 60) nearest"
echo "the kicks' median rate (\"plugin-tempo\"); \`aubioonset\` at its defaults and at the single"
echo "threshold (of ${thresholds[*]}) with the best mean F from $from s over the whole set"
echo "(\"aubioonset-best\", here -t ${best:-n/a}); \`aubiotrack\` at its defaults. F, precision and"
echo "recall with +/- 70 ms, each true kick and each detection counted once; \"from $from s\" scores"
echo "the kicks from $from s on and the detections from $from s - 70 ms on."

echo "Goal for zrvfollow: mean F from $from s at least 0.85 and ahead of aubioonset-best on every track."
echo
echo "### F-measure per track (whole track / from $from s)"
echo
f_table
echo "### Precision / recall / median lag (ms) per track, from $from s"
echo
echo "Lag: from each true kick to the nearest detection within 70 ms, in the file's time (for the"
echo "plug-in road: when the frame that steps runs, 25 ms frames from the file's start; aubio reports"
echo "onset times with its own delay taken off, so its lag is not what it would add live)."
echo
table_head '| track |' '|---|' ' P / R / lag'
while read -r name _ _ _; do
    printf '| %s |' "$name"
    road_cells '$1 == n && $4 == r { printf " %.2f / %.2f / %s |", $9, $10, $11 }' "$name"
    echo
done <"$set_dir/tracks.txt"
printf '| **mean** |'
road_cells '$4 == r { p += $9; q += $10; if ($11 != "nan") { l += $11; m++ } k++ }
    END { printf " **%.3f / %.3f / %.1f** |", p / k, q / k, m ? l / m : 0 }'
echo
echo
echo "Whole-track precision / recall means:"
road_cells '$4 == r { p += $6; q += $7; k++ } END { printf " %s %.3f / %.3f;", r, p / k, q / k }'
echo
echo
