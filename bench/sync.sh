#!/usr/bin/env bash
# Beat clocks, on demand (about 9 minutes; not part of bench/run.sh):
#   bench/sync.sh
# 1. Ableton Link: the session's beat (seen by a second Link peer, link_probe) to the desk's
#    port write with zrvsync --from link, idle and with the other core loaded, --ahead 0 and 1;
# 2. two desks, each with a zrvsync on a "PC" of its own (network namespaces on one bridge):
#    the distance between their steps;
# 3. MIDI clock on a private dummy JACK server from midi_clock_sender, steady and with each
#    clock moved by up to ±2 ms: the sender's true beat to the port write;
# 4. a MIDI tempo change from 120 to 128 BPM: beats until the steps follow.
# Every Link peer runs in a network namespace of this script's own (only loopback, or only a
# veth on the bridge between its namespaces). Prints the figures and writes docs/benchmarks/SYNC-RESULTS.md.
set -euo pipefail
# shellcheck source=SCRIPTDIR/common.sh
. "$(dirname "$0")/common.sh"

if [ "${1:-}" != "--measure" ]; then
    bench_build zrvdesk zrvsync zrvbeat link_probe midi_clock_sender
    exec unshare -n "$root/scripts/with-test-services.sh" "$0" --measure
fi
[ "$(readlink /proc/self/ns/net)" != "$(readlink /proc/1/ns/net)" ] ||
    { echo "sync.sh: run the measurements only inside a network namespace of their own" >&2; exit 1; }
ip link set lo up
# Marks this namespace as our own for link_probe, where pid 1's cannot be read.
export ZRV_TEST_NETNS=1

bench_scratch bench-sync
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_virtual_display "$work/xvfb.log"
seconds=${ZRV_SYNC_SECONDS:-60}

mode3() { for _ in 1 2 3; do click 430 220; done; sleep 0.3; }
hog_on() { stress-ng --cpu 1 --taskset 1 --timeout 900 --quiet & hog=$!; pids+=("$hog"); sleep 1; }
hog_off() { kill -TERM "$hog"; wait "$hog" 2>/dev/null || true; }
row() { # label, ms values on stdin: a table row of n, median, p95, p99, max
    local s
    s=$(stats)
    read -r n _ median p95 p99 max _ <<<"$s"
    printf '| %s | %s | %s | %s | %s | %s |\n' "$1" "$n" "$median" "$p95" "$p99" "$max"
}

# ---- 1. Link: beat to port write ---------------------------------------------------------------
link_run() { # label ahead-ms
    local trace=$work/link-$1.trace
    start_desk --output "trace:$trace"
    mode3
    "$bin/zrvsync" --from link --ahead "$2" >"$work/sync-$1.out" 2>&1 &
    local sync=$!
    pids+=("$sync")
    "$bin/link_probe" "$seconds" >"$work/probe-$1.txt" 2>"$work/probe-$1.out" ||
        fail "the probe found no session"
    kill -TERM "$sync"; wait "$sync" || true
    stop_desk
    awk -f "$here/pair_steps.awk" "$work/probe-$1.txt" "$trace" | row "$1, --ahead $2"
}
log "1. Link, beat to port write ($seconds s each)"
link_table=$(
    link_run idle 0
    link_run idle 1
    hog_on
    link_run loaded 0
    link_run loaded 1
    hog_off
)

# ---- 2. two desks on two PCs ------------------------------------------------------------------
log "2. two desks, their zrvsyncs on two PCs"
# Three PCs on one switch, one Link peer each: zrvsync a, zrvsync b and the probe.
# shellcheck source=SCRIPTDIR/../tests/support/private_netns.sh
. "$root/tests/support/private_netns.sh"
start_pc a 1
start_pc b 2
start_pc probe 3
start_desk --output "trace:$work/two-a.trace"
mode3
desk_a=$desk_pid
wid_a=$wid
# The second PC's desk: its own runtime directory and display.
(
    export XDG_RUNTIME_DIR=$work/run-b
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    start_virtual_display "$work/xvfb-b.log"
    echo "${pids[-1]}" >"$work/xvfb-b.pid"
    "$bin/zrvdesk" --output "trace:$work/two-b.trace" >"$work/desk-b.out" 2>&1 &
    echo $! >"$work/desk-b.pid"
    wait_for "desk b's window" has_window "$desk_title"
    wid=$(window_of "$desk_title")
    wait_for "desk b's endpoint" "$bin/zrvbeat" --count 0
    mode3
    # nsenter itself, not a function around it, so that the pid is the program's (nsenter
    # runs it in its own place) and stopping it stops the program.
    nsenter -t "${pc_pid[b]}" -n "$bin/zrvsync" --from link >"$work/sync-b.out" 2>&1 &
    echo $! >"$work/sync-b.pid"
)
pids+=("$(cat "$work/xvfb-b.pid")" "$(cat "$work/desk-b.pid")" "$(cat "$work/sync-b.pid")")
wid=$wid_a
nsenter -t "${pc_pid[a]}" -n "$bin/zrvsync" --from link >"$work/sync-a.out" 2>&1 &
sync_a=$!
pids+=("$sync_a")
in_pc probe "$bin/link_probe" "$seconds" 126 2 >"$work/probe-two.txt" 2>"$work/probe-two.out" ||
    fail "the probe did not see both desks' zrvsync"
desk_pid=$desk_a
two_row=$(awk -f "$here/pair_steps.awk" <(awk '{ print $1 }' "$work/two-b.trace") "$work/two-a.trace" |
    awk '{ print ($1 < 0 ? -$1 : $1) }' | row "desk a to desk b, 126 BPM")
# Both PCs leave the session before the MIDI runs, or their beats would step the desk too.
kill -TERM "$sync_a" "$(cat "$work/sync-b.pid")" "$(cat "$work/desk-b.pid")"
wait "$sync_a" 2>/dev/null || true

# ---- 3. and 4. MIDI clock -------------------------------------------------------------------
log "3. MIDI clock on a private JACK server"
export JACK_DEFAULT_SERVER=zrvbench-$$ JACK_NO_START_SERVER=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.out" 2>&1 &
jack_pid=$!
pids+=("$jack_pid")
wait_for "the private JACK server" sh -c "jack_lsp >/dev/null 2>&1"
midi_run() { # label jitter-ms: steps against the sender's true beats
    local trace=$work/midi-$1.trace
    start_desk --output "trace:$trace"
    mode3
    "$bin/zrvsync" --from midi >"$work/sync-midi-$1.out" 2>&1 &
    local sync=$!
    pids+=("$sync")
    wait_for "zrvsync's port" sh -c 'jack_lsp | grep -q "^zrvsync:clock_in$"'
    "$bin/midi_clock_sender" 120 "$2" "$seconds" zrvsync:clock_in >"$work/beats-$1.txt" ||
        fail "the clock sender could not run"
    kill -TERM "$sync"; wait "$sync" || true
    stop_desk
    # From the fourth beat on: the first ones come before the tempo is fitted to many clocks.
    awk -f "$here/pair_steps.awk" <(tail -n +4 "$work/beats-$1.txt") "$trace" |
        row "$1, clocks within ±$2 ms of their moment"
}
stop_desk
midi_steady=$(midi_run steady 0)
midi_jitter=$(midi_run jittery 2)

log "4. MIDI tempo change"
start_desk --output "trace:$work/tempo.trace"
mode3
mkfifo "$work/transport"
jack_transport <"$work/transport" >/dev/null 2>&1 &
pids+=($!)
exec {transport}>"$work/transport"
echo master >&"$transport"
echo "tempo 120" >&"$transport"
jack_midi_clock >"$work/clock-tempo.out" 2>&1 &
pids+=($!)
wait_for "jack_midi_clock's port" sh -c 'jack_lsp | grep -q "^jack_midi_clock:mclk_out$"'
"$bin/zrvsync" --from midi:jack_midi_clock:mclk_out >"$work/sync-tempo.out" 2>&1 &
pids+=($!)
wait_for "zrvsync's port" sh -c 'jack_lsp -c | grep -q "zrvsync:clock_in"'
echo play >&"$transport"
sleep 6
changed=$(lines "$work/tempo.trace")
echo "tempo 128" >&"$transport"
sleep 6
echo stop >&"$transport"
# Steps after the change until a gap is within 1 ms of 60/128 s and stays so.
tempo_beats=$(awk -v from="$changed" 'NR > from { if (prev) { gap = ($1 - prev) / 1000; n++; if (gap < 467.75 || gap > 469.75) last = n } prev = $1 }
    END { print last + 0 }' "$work/tempo.trace")
stop_desk
kill -TERM "$jack_pid"; wait "$jack_pid" 2>/dev/null || true
rm -rf "/dev/shm/jack_sem."*"_${JACK_DEFAULT_SERVER}_"* "/dev/shm/jack_${JACK_DEFAULT_SERVER}_"*

load=$(cut -d' ' -f1-3 /proc/loadavg)
header='| run | beats | median | p95 | p99 | max |
|---|---|---|---|---|---|'
report=$(cat <<EOF_REPORT
# Beat clocks (bench/sync.sh)

Measured $(date -u +%F) with the build in $build, $seconds s per run; load average at the
end: $load (the machine is shared; "idle" means no load of our own).

## 1. Ableton Link: session beat to port write (ms, step minus beat)

$header
$link_table

## 2. Two desks, their zrvsyncs on two PCs (network namespaces on one bridge): |step a - step b| (ms)

$header
$two_row

## 3. MIDI clock at 120 BPM: the sender's true beat to the port write (ms, step minus beat)

$header
$midi_steady
$midi_jitter

## 4. MIDI tempo change 120 -> 128 BPM

Steps after the change until the gaps stay within 1 ms of the new period: $tempo_beats.
EOF_REPORT
)
echo "$report"
echo "$report" >"$results_dir/SYNC-RESULTS.md"
