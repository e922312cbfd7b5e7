#!/usr/bin/env bash
# OSC message to port write, on demand (about a minute; not part of bench/run.sh):
#   bench/osc.sh
# zrvdesk --osc on a virtual display, tracing its port; osc_latency_bench sends it /zrv/beat
# every 10 ms on 127.0.0.1 (the desk in audio mode 3, so each beat is one write), idle and
# with every other core loaded. Prints the figures and writes bench/OSC-RESULTS.md.
set -euo pipefail
# shellcheck source=SCRIPTDIR/common.sh
. "$(dirname "$0")/common.sh"

if [ "${1:-}" != "--measure" ]; then
    bench_build zrvdesk zrvbeat osc_latency_bench
    exec "$root/scripts/with-test-services.sh" "$0" --measure
fi

bench_scratch bench-osc
start_virtual_display "$work/xvfb.log"
port=$(((RANDOM % 20000) + 30000))
while ss -lun | grep -q ":$port "; do port=$((port + 1)); done
trace=$work/trace
start_desk --output "trace:$trace" --osc "$port"

count=2000
latency() { "$bin/osc_latency_bench" --port "$port" --trace "$trace" --count "$count" --interval-ms 10; }
log "OSC to port write, idle"
idle=$(latency)
others=$(($(nproc) - 1))
log "OSC to port write, $others other cores loaded"
stress-ng --cpu "$others" --timeout 120 --quiet &
hog=$!
pids+=("$hog")
sleep 1
loaded=$(latency)
kill -TERM "$hog"
wait "$hog" 2>/dev/null || true
stop_desk

row() { # "name n=.. median=.. ..." line, title
    echo "$1" | awk -v t="$2" '{
        for (i = 2; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
        printf "| %s | %s | %s | %s | %s | %s |\n", t, v["n"], v["median"], v["p95"], v["p99"], v["max"] }'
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
    echo "decoding, the hand-over to the GUI thread's event loop, the step. The loaded run keeps the"
    echo "other $others cores busy with \`stress-ng --cpu $others\`. Goal: p99 under 2 ms."
    echo
    echo "| run | n | median | p95 | p99 | max |"
    echo "|---|---|---|---|---|---|"
    row "$idle" "OSC to port write, idle (ms)"
    row "$loaded" "OSC to port write, other cores loaded (ms)"
    echo
} >"$work/results.md"
cat "$work/results.md"
cp "$work/results.md" "$here/OSC-RESULTS.md"
log "wrote bench/OSC-RESULTS.md"
