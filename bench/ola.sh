#!/usr/bin/env bash
# DMX through OLA, on demand (about 4 minutes; not part of bench/run.sh):
#   bench/ola.sh
# 1. step to DMX frame: the desk's OLA back end writes, a second OLA client on the same
#    universe sees the frame; idle and with the other core loaded;
# 2. the desk's step timing with --output ola:1 beside the same run without it.
# Starts a private olad (network plug-ins off, loopback only), prints the figures and writes
# bench/OLA-RESULTS.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${ZRV_BENCH_BUILD:-$root/build-bench}

if [ "${1:-}" != "--measure" ]; then
    "$root/scripts/install-deps.sh" --bench
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZRV_BUILD_BENCH=ON \
        -DZRV_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" -j 2 --target zrvdesk zrvbeat ola_latency_bench
    exec "$root/scripts/with-test-services.sh" "$0" --measure
fi

bin=$build/bin
work=$(mktemp -d /tmp/zrv-bench-ola-XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
    sleep 0.6
    for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
log() { echo "[bench-ola $(date +%T)] $*" >&2; }
fail() { echo "bench/ola.sh: $*" >&2; for f in "$work"/*.out; do [ -s "$f" ] && sed "s|^|  $(basename "$f" .out): |" "$f" >&2; done; exit 1; }
wait_for() { local what=$1; shift; for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done; fail "timed out waiting for $what"; }
stats() { sort -n | awk -f "$here/percentiles.awk"; }
lines() { wc -l <"$1" 2>/dev/null || echo 0; }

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
latency() { "$bin/ola_latency_bench" --port "$port" --count 2000 --interval-ms 5; }
log "1. step to frame, idle"
latency_idle=$(latency)
log "1. step to frame, the other core loaded"
stress-ng --cpu 1 --taskset 1 --timeout 600 --quiet &
hog=$!
pids+=("$hog")
sleep 1
latency_loaded=$(latency)
kill -TERM "$hog"; wait "$hog" 2>/dev/null || true

# ---- 2. step timing with and without OLA ----------------------------------------------------
# The same protocol as bench/run.sh's step timing, 4 s per level: the keypad is clicked with
# xdotool on a virtual display and the periods come from the trace.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
exec {displayfd}<> <(:)
Xvfb -noreset -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.out" 2>&1 &
pids+=($!)
read -r -t 10 display <&"$displayfd" || fail "Xvfb did not start"
export DISPLAY=:$display
window_of() { xdotool search --onlyvisible --name '^ZRV-1200 Lighting Desk$' 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_of)" ]; }
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
digit_x=(96 96 128 160 96 128 160 96 128 160)
digit_y=(202 106 106 106 138 138 138 170 170 170)
set_speed() { click 48 58; click "${digit_x[$1]}" "${digit_y[$1]}"; }
intervals=(0 1000 667 500 333 222 166 125 80 60)
steps_for() { local n=$((4000 / intervals[$1])); [ "$n" -lt 12 ] && n=12; echo "$n"; }
step_run() { # label, then zrvdesk --output values beside the trace
    local label=$1 trace=$work/steps-$1.trace level before want desk
    shift
    local outputs=(--output "trace:$trace")
    for o in "$@"; do outputs+=(--output "$o"); done
    "$bin/zrvdesk" "${outputs[@]}" >"$work/desk-$label.out" 2>&1 &
    desk=$!
    pids+=("$desk")
    wait_for "the desk's window" has_window
    wid=$(window_of)
    for level in 1 2 3 4 5 6 7 8 9; do
        before=$(lines "$trace")
        want=$(steps_for "$level")
        set_speed "$level"
        while [ "$(lines "$trace")" -lt $((before + want + 3)) ]; do
            kill -0 "$desk" 2>/dev/null || fail "the desk ended during the step run"
            sleep 0.05
        done
        echo "$level $((before + 3)) $((before + want + 3))" >>"$work/steps-$label.ranges"
    done
    set_speed 0
    kill -TERM "$desk"; wait "$desk" 2>/dev/null || true
    wait_for "the window to go" sh -c "! xdotool search --onlyvisible --name '^ZRV-1200 Lighting Desk\$' >/dev/null 2>&1"
    : >"$work/steps-$label.periods"
    while read -r level first last; do
        awk -v from="$first" -v to="$last" -v level="$level" \
            'NR >= from && NR <= to { if (NR > from) print level, ($1 - prev) / 1000; prev = $1 }' \
            "$trace" >>"$work/steps-$label.periods"
    done <"$work/steps-$label.ranges"
}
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
    step_run "trace-$load"
    log "2. step timing, trace and ola:1, $load"
    step_run "ola-$load" ola:1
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
} >"$work/results.md"
cat "$work/results.md"
cp "$work/results.md" "$here/OLA-RESULTS.md"
log "wrote bench/OLA-RESULTS.md"
