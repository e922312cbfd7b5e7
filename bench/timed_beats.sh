#!/usr/bin/env bash
# Timed beats and commands to the port write, on demand (about two minutes; not part of
# bench/run.sh):
#   bench/timed_beats.sh
# zrvdesk on a virtual display, tracing its port; timed_beat_probe sends it 1000 timed beats,
# each 12 ms ahead of its due time (as zrvsync and zrvfollow do), and 1000 "beat" commands as
# zrvctl sends them; idle, with one other core and with every other core loaded. For a timed
# beat the figure is port write - due time (0 is on the beat); for a command, port write -
# send. The desk asks RealtimeKit for real-time scheduling, as on a desktop (scripts/with-rtkit.sh
# starts one where none runs). Prints the figures and writes docs/benchmarks/TIMED-RESULTS.md.
set -euo pipefail
# shellcheck source=SCRIPTDIR/common.sh
. "$(dirname "$0")/common.sh"

if [ "${1:-}" != "--measure" ]; then
    bench_build zrvdesk zrvbeat timed_beat_probe
    exec "$root/scripts/with-test-services.sh" "$root/scripts/with-rtkit.sh" "$0" --measure
fi

bench_scratch bench-timed
start_virtual_display "$work/xvfb.log"
trace=$work/trace
start_desk --output "trace:$trace"

count=${ZRV_TIMED_COUNT:-1000}
# kind, probe arguments: the latencies in ms, signed, as "n min median p95 p99 max mean".
run() {
    local kind=$1 before
    shift
    before=$(lines "$trace")
    "$bin/timed_beat_probe" "$kind" "$count" "$@" >"$work/$kind.sent"
    wait_for "the last step" has_lines "$trace" $((before + count))
    tail -n +$((before + 1)) "$trace" | head -n "$count" | awk '{ print $1 }' |
        paste - "$work/$kind.sent" | awk '{ printf "%.3f\n", ($1 - $2) / 1000 }' | stats
}
hog_on() { stress-ng "$@" --timeout 300 --quiet & hog=$!; pids+=("$hog"); sleep 1; }
hog_off() { kill -TERM "$hog"; wait "$hog" 2>/dev/null || true; }
others=$(($(nproc) - 1))
results=()
for load in idle one all; do
    case $load in
    one) hog_on --cpu 1 --taskset 1 ;;
    all) hog_on --cpu "$others" ;;
    esac
    log "timed beats and commands to port write, load: $load"
    results+=("$(run timed 50 12)" "$(run command 50)")
    [ "$load" = idle ] || hog_off
done
stop_desk

row() { # "n min median p95 p99 max mean" line, title
    echo "$1" | awk -v t="$2" '{ printf "| %s | %s | %.3f | %.3f | %.3f | %.3f | %.3f |\n", t, $1, $2, $3, $4, $5, $6 }'
}
{
    echo "# Timed beats and commands to port write: benchmark results"
    echo
    echo "Written by \`bench/timed_beats.sh\` on $(date -u '+%Y-%m-%d %H:%M') UTC."
    echo
    echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores,"
    echo "Linux $(uname -r); load average at the end: $(cut -d' ' -f1-3 /proc/loadavg). Release build."
    echo
    echo "Method: \`zrvdesk --output trace:FILE\` on a virtual display, put on the beat by a"
    echo "\`follow\` command. \`timed_beat_probe timed\` sends $count beats 50 ms apart, each 12 ms"
    echo "before its due time, as zrvsync and zrvfollow's grid do; the figure is the port write"
    echo "minus the due time (negative: early). \`timed_beat_probe command\` sends $count \`beat\`"
    echo "commands as zrvctl does; the figure is the port write minus the send. Loads: none; one"
    echo "other core (\`stress-ng --cpu 1 --taskset 1\`); all $others other cores (\`stress-ng --cpu"
    echo "$others\`), on a machine other work shares. Goals: a timed beat within 0.1 ms median and"
    echo "0.5 ms p99 of its due time, loaded; a command p99 under 2 ms. In ms."
    echo
    echo "| run | n | min | median | p95 | p99 | max |"
    echo "|---|---|---|---|---|---|---|"
    i=0
    for load in "idle" "one other core loaded" "all other cores loaded"; do
        row "${results[$i]}" "timed beat, $load"
        row "${results[$((i + 1))]}" "command, $load"
        i=$((i + 2))
    done
} | tee "$results_dir/TIMED-RESULTS.md"
