#!/usr/bin/env bash
# zrvsync following jack_midi_clock on a private JACK server steps a real zrvdesk in audio
# mode 3 on the clock's beats: Start, a steady clock at 120 and then 128 BPM, Stop (silence),
# and playing on again.
set -euo pipefail
zrvdesk=$1
zrvsync=$2

# shellcheck source=SCRIPTDIR/../support/private_session.sh
source "$(dirname "$0")/../support/private_session.sh"
# shellcheck source=SCRIPTDIR/../support/private_jack.sh
source "$(dirname "$0")/../support/private_jack.sh"
# shellcheck source=SCRIPTDIR/../support/shell_assert.sh
source "$(dirname "$0")/../support/shell_assert.sh"

start_private_display
start_private_jack

trace=$work/trace
start_desk_in_mode_3 "$zrvdesk" "$trace"
sleep 0.3

# The transport: jack_transport as the tempo's master, jack_midi_clock turning it into MIDI.
mkfifo "$work/transport"
jack_transport <"$work/transport" >"$work/transport.out" 2>"$work/transport.err" &
pids+=($!)
exec {transport}>"$work/transport"
say() { echo "$1" >&"$transport"; }
say "master"
say "tempo 120"
jack_midi_clock >"$work/clock.out" 2>"$work/clock.err" &
pids+=($!)
wait_for "jack_midi_clock's port" sh -c 'jack_lsp | grep -q "^jack_midi_clock:mclk_out$"'

"$zrvsync" --from midi:jack_midi_clock:mclk_out >"$work/sync.out" 2>"$work/sync.err" &
pids+=($!)
sync=$!
wait_for "zrvsync's port" sh -c 'jack_lsp -c | grep -q "zrvsync:clock_in"'
sleep 0.5
[ "$(lines "$trace")" -le 2 ] || fail "the desk stepped before the clock started"

# Gaps between the steps of a stretch of the trace, in ms, rounded.
gaps() { awk -v from="$1" 'NR > from { if (prev) printf "%d\n", ($1 - prev) / 1000 + 0.5; prev = $1 }' "$trace"; }
# The gaps of a stretch: none off the beat period by more than 100 ms (a step missed or
# doubled), and their median near it. The dummy JACK driver keeps its time by the machine's
# timer: on a loaded machine its clock runs slow by a few per cent, or catches up on missed
# cycles a little fast (464 ms for 469 seen). Still 120 and 128 BPM stay apart. The clocks'
# own jitter and how close the steps come to them are measured in bench/.
steady() {
    local from=$1 period=$2 what=$3
    gaps "$from" | sort -n | awk -v p="$period" -v what="$what" '
        { g[++n] = $1; if ($1 < p - 100 || $1 > p + 100) bad = bad " " $1 }
        END {
            if (bad) { print what ": steps not " p " ms apart:" bad; exit 1 }
            mid = g[int((n + 1) / 2)]
            if (mid < p * 0.97 || mid > p * 1.06) { print what ": steps " mid " ms apart (median), not " p; exit 1 }
        }' || fail "$what: the steps are not on the beats"
}
median_gap() { gaps "$1" | sort -n | awk '{ g[++n] = $1 } END { print g[int((n + 1) / 2)] }'; }

start=$(lines "$trace")
say "play"
sleep 3.2
steps=$(($(lines "$trace") - start))
between() { [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]; }
between "$steps" 6 8 || fail "$steps steps in 3.2 s at 120 BPM"
steady "$start" 500 "120 BPM"
at120=$(median_gap "$start")

say "tempo 128"
sleep 1.2
start=$(lines "$trace")
sleep 3
steps=$(($(lines "$trace") - start))
between "$steps" 5 8 || fail "$steps steps in 3 s at 128 BPM"
steady "$start" 469 "128 BPM"
[ "$(median_gap "$start")" -lt "$at120" ] || fail "the steps did not speed up to 128 BPM"

say "stop"
sleep 0.6
start=$(lines "$trace")
sleep 1.5
[ "$(lines "$trace")" -eq "$start" ] || fail "the desk stepped while the clock was stopped"

# Playing on from where it stopped: Continue (after jack_midi_clock's song position), and
# the beats come back at the same tempo.
say "play"
sleep 4.5
steps=$(($(lines "$trace") - start))
[ "$steps" -ge 3 ] || fail "only $steps steps after playing on"
steady "$((start + 1))" 469 "after playing on"

kill -TERM "$sync"
wait "$sync" || fail "zrvsync did not end cleanly"
grep -q "Listening on zrvsync:clock_in to jack_midi_clock:mclk_out" "$work/sync.err" ||
    fail "zrvsync did not say where it listens"
kill -TERM "$desk"
wait "$desk" || fail "zrvdesk did not end cleanly"
echo "sync midi desk test: passed"
