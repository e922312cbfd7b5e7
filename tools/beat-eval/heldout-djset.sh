#!/usr/bin/env bash
# A set for djmix.sh from the held-out renders of tools/beat-train/render.sh: every MIDI
# render through the first sound font and every module whose truth holds for its whole
# minute, in the order of their names (so the mix has runs at one tempo and jumps between
# tempi, as a DJ set does). Links each render's audio and beats into OUT_DIR and writes its
# tracks.txt:
#   tools/beat-eval/heldout-djset.sh DATA_DIR OUT_DIR [GROUP]
# GROUP (held-out unless given) is the split of DATA_DIR's items.txt to take, e.g. train for a
# validation group's data, where settings may be tried.
# then, e.g.: ZRV_DJMIX_FROM=5 ZRV_DJMIX_TO=60 tools/beat-eval/djmix.sh OUT_DIR ...
set -euo pipefail
data=$(cd "${1:?usage: tools/beat-eval/heldout-djset.sh DATA_DIR OUT_DIR}" && pwd)
out=${2:?}
group=${3:-held-out}
mkdir -p "$out"
: >"$out/tracks.txt"
awk -v group="$group" '$2 == group && ($3 == "module" || ($3 == "midi" && $1 ~ /_f0$/)) { print $1, $4 }' \
    "$data/items.txt" | sort -u | while read -r id package; do
    base=$data/$group/$id
    awk '{ whole = whole || ($1 <= 0.5 && $2 >= 59.9) } END { exit !whole }' "$base.spans" ||
        continue
    ln -sfn "$base.wav" "$out/$id.wav"
    ln -sfn "$base.beats" "$out/$id.beats"
    echo "$id 0 60 $package" >>"$out/tracks.txt"
done
echo "heldout-djset: $(wc -l <"$out/tracks.txt") songs in $out" >&2
