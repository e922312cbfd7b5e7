#!/usr/bin/env bash
# OSC message to port write, on demand (about a minute; not part of bench/run.sh):
#   bench/osc.sh
# zrvdesk --osc on a virtual display, tracing its port; osc_latency_bench sends it /zrv/beat
# every 10 ms on 127.0.0.1 (the desk in audio mode 3, so each beat is one write), and zrvbeat
# the same over the beat link for reference; idle, with one other core and with every other
# core loaded. Prints the figures and writes docs/benchmarks/OSC-RESULTS.md.
set -euo pipefail
# shellcheck source=SCRIPTDIR/common.sh
. "$(dirname "$0")/common.sh"

if [ "${1:-}" != "--measure" ]; then
    bench_build zrvdesk zrvbeat osc_latency_bench
    exec "$root/scripts/with-test-services.sh" "$root/scripts/with-rtkit.sh" "$0" --measure
fi

bench_scratch bench-osc
start_virtual_display "$work/xvfb.log"
port=$(((RANDOM % 20000) + 30000))
while ss -lun | grep -q ":$port "; do port=$((port + 1)); done
trace=$work/trace
start_desk --output "trace:$trace" --osc "$port"

count=1000
# OSC: osc_latency_bench puts the desk on the beat and sends the beats.
osc_run() { "$bin/osc_latency_bench" --port "$port" --trace "$trace" --count "$count" --interval-ms 10; }
# The beat link, through the same desk's GUI thread, for reference: zrvbeat as in RESULTS.md 2.
link_run() {
    local before
    before=$(lines "$trace")
    "$bin/zrvbeat" --count "$count" --interval 10 --print-time >"$work/link.sent"
    wait_for "the last step" has_lines "$trace" $((before + count))
    tail -n +$((before + 1)) "$trace" | head -n "$count" | awk '{ print $1 }' |
        paste - "$work/link.sent" | awk '{ print ($1 - $2) / 1000 }' | stats
}
hog_on() { stress-ng "$@" --timeout 300 --quiet & hog=$!; pids+=("$hog"); sleep 1; }
hog_off() { kill -TERM "$hog"; wait "$hog" 2>/dev/null || true; }
others=$(($(nproc) - 1))
runs=()
for load in idle one all; do
    case $load in
    one) hog_on --cpu 1 --taskset 1 ;;
    all) hog_on --cpu "$others" ;;
    esac
    log "OSC and beat link to port write, load: $load"
    runs+=("$(osc_run)" "$(link_run)")
    [ "$load" = idle ] || hog_off
done
stop_desk

row() { # "name n=.. median=.. ..." line, title
    echo "$1" | awk -v t="$2" '{
        for (i = 2; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
        printf "| %s | %s | %s | %s | %s | %s |\n", t, v["n"], v["median"], v["p95"], v["p99"], v["max"] }'
}
link_row() { # "n min median p95 p99 max mean" line, title
    echo "$1" | awk -v t="$2" '{ printf "| %s | %s | %.3f | %.3f | %.3f | %.3f |\n", t, $1, $3, $4, $5, $6 }'
}
{
    echo "# OSC message to port write: benchmark results"
    echo
    echo "Written by \`bench/osc.sh\` on $(date -u '+%Y-%m-%d %H:%M') UTC."
    echo
    echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores,"
    echo "Linux $(uname -r); load average at the end: $(cut -d' ' -f1-3 /proc/loadavg). Release build."
    echo
    echo "Method: \`zrvdesk --osc PORT --output trace:FILE\` on a virtual display; \`osc_latency_bench\`"
    echo "sends \`/zrv/follow\`, then $count \`/zrv/beat\` messages 10 ms apart over UDP on 127.0.0.1,"
    echo "noting CLOCK_MONOTONIC before each send. In audio mode 3 every beat is one port write,"
    echo "whose time the trace gives. Latency = port write - send: the surface's thread reading and"
    echo "decoding, the hand-over to the GUI thread's event loop, the step. Beside each OSC run, the"
    echo "same desk is sent $count beats over the beat link (\`zrvbeat --print-time\`, as in RESULTS.md"
    echo "section 2), which reach the port through the same GUI thread. Loads: none; one other core"
    echo "(\`stress-ng --cpu 1 --taskset 1\`, as the other benchmarks); all $others other cores"
    echo "(\`stress-ng --cpu $others\`), on a machine other work shares. Goal: p99 under 2 ms. In ms."
    echo
    echo "| run | n | median | p95 | p99 | max |"
    echo "|---|---|---|---|---|---|"
    i=0
    for load in "idle" "one other core loaded" "all other cores loaded"; do
        row "${runs[$i]}" "OSC, $load"
        link_row "${runs[$((i + 1))]}" "beat link, $load"
        i=$((i + 2))
    done
    echo
} >"$work/results.md"
cat "$work/results.md"
cp "$work/results.md" "$results_dir/OSC-RESULTS.md"
log "wrote docs/benchmarks/OSC-RESULTS.md"
