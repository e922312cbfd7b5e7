#!/usr/bin/env bash
# Measures the trained beat activation beside the onset bands, aubiotrack and essentia.js
# on the renders of tools/beat-train/render.sh, and writes docs/benchmarks/BEATNET-RESULTS.md:
#   tools/beat-eval/beatnet-results.sh DATA_DIR [JOBS]
# (about 10 minutes on 4 jobs; build zrvfollow, track_beats and beat_score in build-bench
# first, or name the build in ZRV_BENCH_BUILD). The held-out packages' renders are scored in
# full; of the training packages' renders a fixed sample (every 6th MIDI render, every 5th
# module, every 7th recording), on which the network was trained: in-sample, for reference.
set -euo pipefail
data=${1:?usage: tools/beat-eval/beatnet-results.sh DATA_DIR [JOBS]}
jobs=${2:-4}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${ZRV_BENCH_BUILD:-$root/build-bench}/bin
# ZRV_BEATNET_WORK keeps the roads' outputs there, so aubiotrack and essentia.js, which do
# not change with the weights, run once.
if [ -n "${ZRV_BEATNET_WORK:-}" ]; then
    work=$ZRV_BEATNET_WORK
    mkdir -p "$work"
else
    work=$(mktemp -d /tmp/zrv-beatnet-XXXXXX)
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/sample"
ln -sfn "$(cd "$data" && pwd)/train" "$work/sample/train"
{
    awk '$2 == "train" && $3 == "midi"' "$data/items.txt" | awk 'NR % 6 == 1'
    awk '$2 == "train" && $3 == "module"' "$data/items.txt" | awk 'NR % 5 == 1'
    awk '$2 == "train" && $3 == "real"' "$data/items.txt" | awk 'NR % 7 == 1'
} >"$work/sample/items.txt"
# A real time factor: the seconds of CPU per second of music for each activation.
cost() {
    local wav=$1
    shift
    /usr/bin/time -f '%U %S' -o "$work/time" "$bin/zrvfollow" --beats "$@" --detect "$wav" >/dev/null
    awk -v len="$(soxi -D "$wav")" '{ printf "%.2f", 100 * ($1 + $2) / len }' "$work/time"
}
long=$(awk '$2 == "held-out" && $3 == "real" { print $1 }' "$data/items.txt" | while read -r id; do
    echo "$(soxi -D "$data/held-out/$id.wav") $id"; done | sort -rn | head -n 1 | awk '{ print $2 }')
{
    echo "# The trained beat activation (tools/beat-eval/beatnet-results.sh)"
    echo
    echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC'); load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)."
    echo "Weights: $(head -n 1 "$root/src/follow/BeatNetWeights.inc" | sed 's|^// ||')"
    echo
    echo "Method: the renders of \`tools/beat-train/render.sh\` (packages in"
    echo "\`tools/beat-train/packages.sh\`): MIDI songs (notated beat grid as truth; the held-out ones"
    echo "through FluidR3 and TimGM6mb, without augmentation), tracker modules (each beat's row as"
    echo "libopenmpt renders it) and real recordings (the stretches where essentia.js's two trackers"
    echo "agree beat for beat, which therefore score about 1.0 there themselves; no bar is known)."
    echo "Each cell: light-F / light-CMLt, from 5 s on within the stretches the truth holds for"
    echo "(\`lightscore.py\`, through mir_eval): the best beat-F (+/- 70 ms) and CMLt over the notated"
    echo "grid, double tempo and half tempo on either phase. Roads: \`zrvfollow --beats --detect\`"
    echo "(onsets, today's default), the same with \`--activation net\` (net: the network's activation"
    echo "mixed with the onsets through the forward filter), \`aubiotrack\` (causal) and essentia.js's"
    echo "BeatTrackerDegara and BeatTrackerMultiFeature (offline, whole file). Beside light-F and"
    echo "light-CMLt: beat-F, CMLt and AMLt on the notated grid, the lock time (from the stretch's"
    echo "start to the first of four beats running at a light level), the downbeat's share."
    echo
    echo "## Held-out packages (never trained or tuned on)"
    echo
    "$here/netscore.sh" "$data" held-out "$work/held" "$bin/zrvfollow" "$jobs" 2>/dev/null
    echo "## Training packages, a fixed sample (in-sample: the network learnt these renders)"
    echo
    "$here/netscore.sh" "$work/sample" train "$work/train" "$bin/zrvfollow" "$jobs" 2>/dev/null
    echo "## Cost"
    echo
    echo "CPU time of \`zrvfollow --beats --detect\` over the longest held-out recording ($long),"
    echo "as a share of one core at the music's own pace (% of a core, user + system):"
    echo "onsets $(cost "$data/held-out/$long.wav"), net $(cost "$data/held-out/$long.wav" --activation net)."
    echo
} >"$work/results.md"
cp "$work/results.md" "$root/docs/benchmarks/BEATNET-RESULTS.md"
echo "beatnet-results: wrote docs/benchmarks/BEATNET-RESULTS.md" >&2
