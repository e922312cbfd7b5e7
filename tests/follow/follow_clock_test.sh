#!/usr/bin/env bash
# zrvfollow passes the beat it follows on: playing kicks at 128 BPM with --midi-clock and
# --link, it sends MIDI beat clock at that tempo (read by jack_midi_dump on a private JACK
# server), with Stop at the end, and leads a Link session at that tempo (read by a probe).
# Link finds its peers by multicast on every interface, so all of it runs in a network
# namespace of the test's own with only loopback up.
set -euo pipefail
# shellcheck source=SCRIPTDIR/../support/private_netns.sh
source "$(dirname "$0")/../support/private_netns.sh"
run_in_private_netns "$@"
zrvfollow=$1
probe=$2

# shellcheck source=SCRIPTDIR/../support/private_session.sh
source "$(dirname "$0")/../support/private_session.sh"
# shellcheck source=SCRIPTDIR/../support/private_jack.sh
source "$(dirname "$0")/../support/private_jack.sh"
# shellcheck source=SCRIPTDIR/../support/shell_assert.sh
source "$(dirname "$0")/../support/shell_assert.sh"

start_private_jack

# Fifteen seconds of kicks at 128 BPM (468.75 ms apart), from 0.5 s on.
sox -n -r 44100 -c 2 "$work/kick.wav" synth 0.15 sine 150-50 fade q 0 0.15 0.14 vol 0.8
sox -n -r 44100 -c 2 "$work/gap.wav" trim 0 0.31875
sox -n -r 44100 -c 2 "$work/lead.wav" trim 0 0.5
parts=("$work/lead.wav")
for _ in $(seq 32); do parts+=("$work/kick.wav" "$work/gap.wav"); done
sox "${parts[@]}" "$work/kicks.wav"

stdbuf -oL jack_midi_dump -a >"$work/dump.out" 2>"$work/dump.err" &
pids+=($!)
wait_for "jack_midi_dump's port" sh -c 'jack_lsp | grep -q "^midi-monitor:input$"'
"$zrvfollow" --midi-clock=midi-monitor:input --link "$work/kicks.wav" >"$work/follow.out" 2>"$work/follow.err" &
pids+=($!)
follow=$!
wait_for "zrvfollow's MIDI output" grep -q "Sending MIDI clock from zrvfollow:clock_out to midi-monitor:input" "$work/follow.err"
sleep 8 # locked on the beat by now
"$probe" 2 >"$work/probe.out" 2>"$work/probe.err" || fail "the probe found no session"
awk '$1 != "peers" { tempo = $3 } END { if (tempo < 126.5 || tempo > 129.5) { print "the Link session is at " tempo " BPM"; exit 1 } }' \
    "$work/probe.out" || fail "zrvfollow does not lead the Link session at the music's tempo"
wait "$follow" || fail "zrvfollow failed"

# "<frame>: <hex bytes>" at 48000 frames a second: one Start, clocks 937.5 frames apart
# (median: the dummy driver's time stretches on a loaded machine), Stop last.
awk '
    { sub(":", "", $1) }
    $2 == "fa" { ++starts }
    $2 == "f8" { if (!starts) { print "a clock before Start"; exit 1 }
                 if (last) gap[++n] = $1 - last; last = $1; ++clocks }
    { final = $2 }
    END {
        if (starts != 1) { print starts + 0 " Starts"; exit 1 }
        if (final != "fc") { print "no Stop at the end"; exit 1 }
        if (clocks < 8 * 24) { print "only " clocks " clocks"; exit 1 }
        for (i = 2; i <= n; ++i) for (j = i; j > 1 && gap[j - 1] > gap[j]; --j) { t = gap[j]; gap[j] = gap[j - 1]; gap[j - 1] = t }
        mid = gap[int((n + 1) / 2)]
        if (mid < 937.5 * 0.97 || mid > 937.5 * 1.03) { print "clocks " mid " frames apart (median), not 937.5"; exit 1 }
        if (ENVIRON["ZRV_TEST_VERBOSE"]) print clocks " clocks, " mid " frames apart"
    }' "$work/dump.out" || fail "the MIDI clock is not the music's beat"
grep -q "Leading the Ableton Link session" "$work/follow.err" || fail "zrvfollow did not say it leads the session"
echo "follow clock test: passed"
