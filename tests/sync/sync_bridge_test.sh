#!/usr/bin/env bash
# zrvsync passing one clock on as another: a Link session (led by a probe at 128 BPM) out as
# MIDI beat clock, read by jack_midi_dump; and jack_midi_clock's MIDI clock leading a Link
# session, whose beats the probe reads and a desk steps on. Link finds its peers by multicast
# on every interface, so all of it runs in a network namespace of the test's own with only
# loopback up.
set -euo pipefail
# shellcheck source=SCRIPTDIR/../support/private_netns.sh
source "$(dirname "$0")/../support/private_netns.sh"
run_in_private_netns "$@"
zrvdesk=$1
zrvsync=$2
probe=$3

# shellcheck source=SCRIPTDIR/../support/private_session.sh
source "$(dirname "$0")/../support/private_session.sh"
# shellcheck source=SCRIPTDIR/../support/private_jack.sh
source "$(dirname "$0")/../support/private_jack.sh"
# shellcheck source=SCRIPTDIR/../support/shell_assert.sh
source "$(dirname "$0")/../support/shell_assert.sh"

start_private_display
start_private_jack

# --- Link in, MIDI clock out -------------------------------------------------------------
stdbuf -oL jack_midi_dump -a >"$work/dump.out" 2>"$work/dump.err" &
pids+=($!)
wait_for "jack_midi_dump's port" sh -c 'jack_lsp | grep -q "^midi-monitor:input$"'
"$zrvsync" --from link --to midi:midi-monitor:input >"$work/sync.out" 2>"$work/sync.err" &
pids+=($!)
sync=$!
wait_for "zrvsync's MIDI output" grep -q "Sending MIDI clock from zrvsync:clock_out to midi-monitor:input" "$work/sync.err"
"$probe" 4 128 >"$work/probe.out" 2>"$work/probe.err" || fail "the probe found no session"
kill -TERM "$sync"
wait "$sync" || fail "zrvsync did not end cleanly"

# jack_midi_dump prints "<frame>: <hex bytes>" at 48000 frames a second. One Start, then
# clocks 60/128/24 s = 937.5 frames apart (the dummy driver keeps JACK's time by the
# machine's timer, so a loaded machine stretches single gaps: the median must hold), then
# one Stop once the session's leader has gone.
awk '
    { sub(":", "", $1) }
    $2 == "fa" { if (clocks) { print "Start after a clock"; exit 1 } ++starts }
    $2 == "f8" { if (!starts) { print "a clock before Start"; exit 1 }
                 if (last) gap[++n] = $1 - last; last = $1; ++clocks }
    $2 == "fc" { ++stops }
    END {
        if (starts != 1) { print starts + 0 " Starts"; exit 1 }
        if (stops > 1) { print stops " Stops"; exit 1 }
        if (clocks < 4 * 24) { print "only " clocks " clocks"; exit 1 }
        for (i = 2; i <= n; ++i) for (j = i; j > 1 && gap[j - 1] > gap[j]; --j) { t = gap[j]; gap[j] = gap[j - 1]; gap[j - 1] = t }
        mid = gap[int((n + 1) / 2)]
        if (mid < 937.5 * 0.98 || mid > 937.5 * 1.02) { print "clocks " mid " frames apart (median), not 937.5"; exit 1 }
        if (ENVIRON["ZRV_TEST_VERBOSE"]) print clocks " clocks, " mid " frames apart"
    }' "$work/dump.out" || fail "the MIDI clock does not follow the Link session"

# --- MIDI clock in, Link out ---------------------------------------------------------------
trace=$work/trace
start_desk_in_mode_3 "$zrvdesk" "$trace"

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
"$zrvsync" --from midi:jack_midi_clock:mclk_out --to link >"$work/sync.out" 2>"$work/sync.err" &
pids+=($!)
sync=$!
wait_for "zrvsync's MIDI input" sh -c 'jack_lsp -c | grep -q "zrvsync:clock_in"'
say "play"

# The session's beats: at the clock's tempo, and each with the desk's step (fired by the
# same zrvsync from the same clock) beside it. The dummy JACK driver keeps its time by the
# machine's timer, and on a busy machine its cycles come late, so the clock's own tempo, as
# heard, falls below the one set, by a tenth at worst here, or, as it catches up on missed
# cycles, rises above it (2.5 % seen); the steps beside the session's beats show that the
# session follows what the clock really gives.
on_the_beats() {
    local what=$1 bpm=$2
    "$probe" 3 >"$work/probe.out" 2>"$work/probe.err" || fail "$what: the probe found no session"
    awk -v what="$what" -v bpm="$bpm" '
        FNR == NR { if ($1 != "peers") { beat[++n] = $2; tempo = $3 } next }
        { step[++m] = $1 }
        END {
            if (n < 4) { print what ": only " n " beats seen"; exit 1 }
            if (tempo < bpm * 0.85 || tempo > bpm * 1.03) { print what ": the session is at " tempo " BPM"; exit 1 }
            print tempo > ENVIRON["tempo_file"]
            far = 0
            for (i = 2; i < n; ++i) {
                best = 1e18
                for (j = 1; j <= m; ++j) { d = step[j] - beat[i]; if (d < 0) d = -d; if (d < best) best = d }
                if (best > 25000) ++far
            }
            # A loaded machine may delay a single step; most fall on the beats.
            if (far * 2 > n - 2) { print what ": " far " of " n - 2 " beats have no step within 25 ms"; exit 1 }
        }' "$work/probe.out" "$trace" || fail "$what: the Link session is not on the MIDI clock's beats"
}
export tempo_file=$work/tempo
sleep 2
on_the_beats "120 BPM" 120
at120=$(cat "$tempo_file")
say "tempo 128"
sleep 2
on_the_beats "128 BPM" 128
awk -v a="$at120" -v b="$(cat "$tempo_file")" 'BEGIN { exit !(b > a) }' ||
    fail "the Link session did not speed up with the clock ($at120, then $(cat "$tempo_file") BPM)"

kill -TERM "$sync"
wait "$sync" || fail "zrvsync did not end cleanly"
grep -q "Leading the Ableton Link session" "$work/sync.err" || fail "zrvsync did not say it leads the session"
kill -TERM "$desk"
wait "$desk" || fail "zrvdesk did not end cleanly"
echo "sync bridge test: passed"
