#!/usr/bin/env bash
# Tap to port write through the web remote, on demand (a few minutes; not part of run.sh):
#   bench/remote.sh
# zrvdesk --remote on a virtual display, tracing its port; headless Chromium taps BLACK OUT on
# the remote's page (remote_latency.mjs) with 1 and with 20 pages connected. Prints the
# figures and writes docs/benchmarks/REMOTE-RESULTS.md.
set -euo pipefail
# shellcheck source=SCRIPTDIR/common.sh
. "$(dirname "$0")/common.sh"

if [ "${1:-}" != "--measure" ]; then
    bench_build zrvdesk zrvbeat
    exec "$root/scripts/with-test-services.sh" "$root/scripts/with-rtkit.sh" "$0" --measure
fi

bench_scratch bench-remote
node_dir=$build/remote-node
playwright=$node_dir/node_modules/playwright-core/index.mjs
[ -f "$playwright" ] || npm install --prefix "$node_dir" --no-save --no-audit --no-fund \
    --no-package-lock playwright-core@1.66.1 >&2
start_virtual_display "$work/xvfb.log"
export XDG_CONFIG_HOME=$work/config
port=$(((RANDOM % 20000) + 30000))
while ss -ltn | grep -q ":$port "; do port=$((port + 1)); done
trace=$work/trace
start_desk --output "trace:$trace" --remote "127.0.0.1:$port"
url=$(sed -n 's/.*the remote is at \(http[^ ]*\) .*/\1/p' "$work/desk.out")
[ -n "$url" ] || fail "the desk printed no remote address"

count=200
runs=()
for clients in 1 20; do
    log "tap to port write, $clients pages connected"
    runs+=("$(DESK_URL=$url TRACE=$trace CLIENTS=$clients COUNT=$count PLAYWRIGHT=$playwright \
        node "$here/remote_latency.mjs" | stats)")
done
stop_desk

row() { # "n min median p95 p99 max mean" line, title
    echo "$1" | awk -v t="$2" '{ printf "| %s | %s | %.3f | %.3f | %.3f | %.3f |\n", t, $1, $3, $4, $5, $6 }'
}
{
    echo "# Web remote, tap to port write: benchmark results"
    echo
    echo "Written by \`bench/remote.sh\` on $(date -u '+%Y-%m-%d %H:%M') UTC."
    echo
    echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores,"
    echo "Linux $(uname -r); load average at the end: $(cut -d' ' -f1-3 /proc/loadavg). Release build."
    echo
    echo "Method: \`zrvdesk --remote 127.0.0.1:PORT --output trace:FILE\` on a virtual display; headless"
    echo "Chromium (Debian's, driven by playwright-core) opens the remote's page and taps"
    echo "BLACK OUT $count times with a touch (CDP touch events), noting CLOCK_MONOTONIC before the tap. The desk is"
    echo "on the beat (its step timer stopped), so the blackout's write of 0 is the only write; the trace"
    echo "stamps it. Latency = port write - tap: Chromium's touch handling and click, the page's"
    echo "WebSocket message, the desk's HTTP server on its GUI thread, the command, the write. With 20"
    echo "pages, 19 more pages (one browser, a context each) are connected and hear every change."
    echo "Goal: p99 under 20 ms with 20 clients. In ms."
    echo
    echo "| run | n | median | p95 | p99 | max |"
    echo "|---|---|---|---|---|---|"
    row "${runs[0]}" "1 page connected"
    row "${runs[1]}" "20 pages connected"
    echo
} >"$work/results.md"
cat "$work/results.md"
cp "$work/results.md" "$results_dir/REMOTE-RESULTS.md"
log "wrote docs/benchmarks/REMOTE-RESULTS.md"
