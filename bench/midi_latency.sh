#!/usr/bin/env bash
# Controller note -> port write (median, p99), idle and with the other cores loaded, through a
# private JACK server at two periods: bench/midi_latency.sh [BUILD_DIR] [COUNT].
# The build dir needs -DZRV_BUILD_BENCH=ON; the figures go to standard output.
set -euo pipefail
build=${1:-build-bench}
count=${2:-400}
bench=$build/bin/midi_latency_bench
[ -x "$bench" ] || { echo "midi_latency.sh: no $bench; build with -DZRV_BUILD_BENCH=ON." >&2; exit 1; }
here=$(dirname "$0")
# shellcheck source=SCRIPTDIR/../tests/support/private_session.sh
source "$here/../tests/support/private_session.sh"
# shellcheck source=SCRIPTDIR/../tests/support/private_jack.sh
source "$here/../tests/support/private_jack.sh"
fail() { echo "midi_latency.sh: $*" >&2; exit 1; }
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"

others=$(($(nproc) - 1))
for period in 64 256; do
    # start_private_jack takes -p 256; the bench's own server runs at the period asked for.
    export JACK_DEFAULT_SERVER=zrvbench-midi JACK_NO_START_SERVER=1
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "$period" \
        >"$work/jackd.log" 2>&1 &
    jack_pid=$!
    trap 'stop_private_jack; cleanup' EXIT
    wait_for "the JACK server" sh -c "jack_lsp >/dev/null 2>&1"
    echo "== JACK period $period frames at 48 kHz, idle"
    "$bench" "$count"
    echo "== JACK period $period frames at 48 kHz, $others other cores loaded (stress-ng --cpu $others)"
    stress-ng --cpu "$others" --timeout 120 --quiet &
    stress=$!
    trap 'kill "$stress" 2>/dev/null; stop_private_jack; cleanup' EXIT
    sleep 1
    "$bench" "$count"
    kill "$stress"
    wait "$stress" 2>/dev/null || true
    trap 'stop_private_jack; cleanup' EXIT
    stop_private_jack
    jack_pid=
done
