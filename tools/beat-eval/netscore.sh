#!/usr/bin/env bash
# Runs the beat roads over one split of tools/beat-train/render.sh's renders and prints the
# markdown tables of lightscore.py:
#   tools/beat-eval/netscore.sh DATA_DIR SPLIT WORK_DIR ZRVFOLLOW [JOBS]
# Roads: zrvfollow --beats --detect (onsets), with --activation net (net), aubiotrack, and
# essentia.js's two offline trackers (which label the real recordings: on those they score
# what they agreed on). The outputs of aubiotrack and essentia.js are kept in WORK_DIR.
# ZRV_NETSCORE_ROADS limits the roads; ZRV_NETSCORE_ARGS are added to the net road's
# command (through track_beats, e.g. "lagSeconds=0.01").
set -euo pipefail
data=${1:?usage: tools/beat-eval/netscore.sh DATA_DIR SPLIT WORK_DIR ZRVFOLLOW [JOBS]}
split=${2:?}
work=${3:?}
follow=${4:?}
jobs=${5:-6}
here=$(cd "$(dirname "$0")" && pwd)
roads=(onsets net aubiotrack essentia-degara essentia-multifeature)
if [ -n "${ZRV_NETSCORE_ROADS:-}" ]; then read -r -a roads <<<"$ZRV_NETSCORE_ROADS"; fi
mkdir -p "$work"

# run ROAD ID: one road over one render.
run() {
    local road=$1 id=$2 wav=$data/$split/$2.wav out=$work/$2.$1
    case $road in
    onsets) "$follow" --beats --detect "$wav" >"$out" ;;
    net)
        if [ -n "${ZRV_NETSCORE_ARGS:-}" ]; then
            # shellcheck disable=SC2086 # the knobs are words
            "$(dirname "$follow")/track_beats" "$wav" net=1 $ZRV_NETSCORE_ARGS >"$out"
        else
            "$follow" --beats --activation net --detect "$wav" >"$out"
        fi
        ;;
    aubiotrack) [ -s "$out" ] || aubiotrack -i "$wav" >"$out" 2>/dev/null ;;
    essentia-*)
        local algo=BeatTrackerDegara
        [ "$road" = essentia-multifeature ] && algo=BeatTrackerMultiFeature
        [ -s "$out" ] || node "$here/essentia/track.js" "$algo" "$wav" >"$out" 2>/dev/null
        ;;
    esac
}
export -f run
export data split work follow here
# shellcheck disable=SC2016 # $0 and $1 are the inner shell's
awk -v s="$split" '$2 == s { print $1 }' "$data/items.txt" |
    while read -r id; do for r in "${roads[@]}"; do echo "$r $id"; done; done |
    xargs -P "$jobs" -L 1 bash -c 'run "$0" "$1"'
"$here/lightscore.py" "$data" "$split" "$work" "${roads[@]}"
