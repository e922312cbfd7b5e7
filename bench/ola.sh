#!/usr/bin/env bash
# DMX through OLA, on demand (about 4 minutes; not part of bench/run.sh):
#   bench/ola.sh
# 1. step to DMX frame: the desk's OLA back end writes, a second OLA client on the same
#    universe sees the frame; idle and with the other core loaded;
# 2. the desk's step timing with --output ola:1 beside the same run without it;
# 3. step to DMX frame with a patch of eight 7-slot fixtures over two universes beside ola:1.
# Starts a private olad (network plug-ins off, loopback only), prints the figures and writes
# docs/benchmarks/OLA-RESULTS.md.
set -euo pipefail
# shellcheck source=SCRIPTDIR/common.sh
. "$(dirname "$0")/common.sh"

if [ "${1:-}" != "--measure" ]; then
    bench_build zrvdesk zrvbeat ola_latency_bench
    exec "$root/scripts/with-test-services.sh" "$0" --measure
fi

bench_scratch bench-ola
chmod 755 "$work" # olad runs as nobody under root and reads its configuration here

# ---- a private olad: every plug-in but the dummy one off, no web server, RPC on loopback ----
port=$(( (RANDOM % 20000) + 30000 ))
while ss -ltn | grep -q ":$port "; do port=$((port + 1)); done
config=$work/olad
mkdir "$config"
for p in artnet dmx4linux e131 espnet ftdidmx gpio karate kinet milinst nanoleaf opendmx \
    openpixelcontrol osc pathport renard sandnet shownet spi stageprofi uartdmx usbdmx usbserial; do
    echo "enabled = false" >"$config/ola-$p.conf"
done
echo "1-1-O-0 = 1" >"$config/ola-port.conf" # the dummy device stands in for a DMX interface
as_user=()
if [ "$(id -u)" -eq 0 ]; then # olad refuses to run as root
    chown -R nobody "$config"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
"${as_user[@]}" olad --config-dir "$config" --rpc-port "$port" --no-http --no-register-with-dns-sd \
    --log-level 2 >"$work/olad.out" 2>&1 &
pids+=($!)
olad_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
wait_for "olad" olad_answers
export ZRV_OLA_RPC_PORT=$port
log "olad on 127.0.0.1:$port; sockets it holds:"
ss -tuanp | grep '"olad"' >&2 || true

# ---- 1. step to frame -------------------------------------------------------------------------
latency() { "$bin/ola_latency_bench" --port "$port" --count 2000 --interval-ms 5 "$@"; }
log "1. step to frame, idle"
latency_idle=$(latency)
# Plain and patched in turns, so that a change in the machine's load falls on both alike.
patch_file=$root/docs/examples/two-universes.patch
turns=()
for turn in 1 2 3; do
    log "3. step to frame, idle, turn $turn: ola:1, then a patch of 8 x 7 slots over two universes"
    turns+=("$(latency)" "$(latency --patch "$patch_file")")
done
log "1. step to frame, the other core loaded"
stress-ng --cpu 1 --taskset 1 --timeout 600 --quiet &
hog=$!
pids+=("$hog")
sleep 1
latency_loaded=$(latency)
kill -TERM "$hog"; wait "$hog" 2>/dev/null || true

# ---- 2. step timing with and without OLA ----------------------------------------------------
# The same protocol as bench/run.sh's step timing (step_run), 4 s per level: the keypad is clicked with
# xdotool on a virtual display and the periods come from the trace.
start_virtual_display "$work/xvfb.log"
# One row: steps, median error, p99 and max deviation over all levels.
step_row() { # label, title
    local f=$work/steps-$1.periods err dev
    err=$(awk -v ivs="${intervals[*]}" 'BEGIN { split(ivs, iv, " ") } { print $2 - iv[$1 + 1] }' "$f" | stats)
    dev=$(awk -v ivs="${intervals[*]}" 'BEGIN { split(ivs, iv, " ") } { d = $2 - iv[$1 + 1]; print d < 0 ? -d : d }' "$f" | stats)
    echo "$err $dev" | awk -v t="$2" '{ printf "| %s | %s | %+.3f | %.3f | %.3f |\n", t, $1, $3, $12, $13 }'
}
for load in idle loaded; do
    if [ "$load" = loaded ]; then
        stress-ng --cpu 1 --taskset 1 --timeout 600 --quiet &
        hog=$!
        pids+=("$hog")
        sleep 1
    fi
    log "2. step timing, trace only, $load"
    step_run "trace-$load" 4000 12
    log "2. step timing, trace and ola:1, $load"
    step_run "ola-$load" 4000 12 --output ola:1
    [ "$load" = loaded ] && { kill -TERM "$hog"; wait "$hog" 2>/dev/null || true; }
done

# ---- results ---------------------------------------------------------------------------------
latency_row() { # "name n=.. median=.. p95=.. p99=.. max=.." lines, name, title
    echo "$1" | awk -v name="$2" -v t="$3" '$1 == name {
        for (i = 2; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
        printf "| %s | %s | %s | %s | %s | %s |\n", t, v["n"], v["median"], v["p95"], v["p99"], v["max"] }'
}
{
    echo "# DMX output through OLA: benchmark results"
    echo
    echo "Written by \`bench/ola.sh\` on $(date -u '+%Y-%m-%d %H:%M') UTC."
    echo
    echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores,"
    echo "Linux $(uname -r); olad $(olad --version 2>&1 | head -n 1 | awk '{ print $NF }'); load average"
    echo "at the end: $(cut -d' ' -f1-3 /proc/loadavg). Release build."
    echo
    echo "## 1. Step to DMX frame"
    echo
    echo "Method: \`ola_latency_bench\` writes 2000 patterns through the desk's OLA back end"
    echo "(\`OlaOutput\`, universe 1), one every 5 ms, and a second OLA client registered for universe 1"
    echo "timestamps each frame olad passes on (CLOCK_MONOTONIC). Latency = frame seen - port write."
    echo "\"port write\" is what the write costs the step (it hands the pattern to the sender thread)."
    echo "The loaded run keeps CPU 1 busy with \`stress-ng --cpu 1 --taskset 1\`. Goal: p99 under 2 ms."
    echo
    echo "| run | n | median | p95 | p99 | max |"
    echo "|---|---|---|---|---|---|"
    latency_row "$latency_idle" step_to_frame_ms "step to frame, idle (ms)"
    latency_row "$latency_loaded" step_to_frame_ms "step to frame, other core loaded (ms)"
    latency_row "$latency_idle" port_write_us "port write, idle (µs)"
    latency_row "$latency_loaded" port_write_us "port write, other core loaded (µs)"
    echo
    echo "## 2. Step timing with \`--output ola:1\`"
    echo
    echo "Method: as section 1 of RESULTS.md (keypad clicks on a virtual display, periods from the"
    echo "trace, first two steps after a level change dropped), 4 s per level (at least 12 steps),"
    echo "levels 1 to 9; once with \`--output trace:FILE\` alone, once with"
    echo "\`--output trace:FILE --output ola:1\`. Goal: no change. Errors and deviations in ms."
    echo
    echo "| run | steps | median error | p99 deviation | max deviation |"
    echo "|---|---|---|---|---|"
    step_row trace-idle "trace, idle"
    step_row ola-idle "trace + ola:1, idle"
    step_row trace-loaded "trace, other core loaded"
    step_row ola-loaded "trace + ola:1, other core loaded"
    echo
    echo "## 3. Step to DMX frame with a fixture patch"
    echo
    echo "Method: as section 1, idle, in three turns of ola:1 and then the patch"
    echo "(\`--patch docs/examples/two-universes.patch\`): eight 7-slot fixtures, four on universe 1 and"
    echo "four on universe 2, and a held slot. Each write sends both universes; the watcher is on"
    echo "universe 2, whose frame goes out second. Goal: the patch costs under 0.1 ms at p99."
    echo
    echo "| run | n | median | p95 | p99 | max |"
    echo "|---|---|---|---|---|---|"
    for turn in 0 1 2; do
        latency_row "${turns[$((2 * turn))]}" step_to_frame_ms "turn $((turn + 1)): ola:1, step to frame (ms)"
        latency_row "${turns[$((2 * turn + 1))]}" step_to_frame_ms "turn $((turn + 1)): patch, step to frame (ms)"
    done
    for turn in 0 1 2; do
        latency_row "${turns[$((2 * turn))]}" port_write_us "turn $((turn + 1)): ola:1, port write (µs)"
        latency_row "${turns[$((2 * turn + 1))]}" port_write_us "turn $((turn + 1)): patch, port write (µs)"
    done
    echo
} >"$work/results.md"
cat "$work/results.md"
cp "$work/results.md" "$results_dir/OLA-RESULTS.md"
log "wrote docs/benchmarks/OLA-RESULTS.md"
