#!/usr/bin/env bash
# zrvfollow playing a kick track steps a real zrvdesk in audio mode 3 once per kick (--kicks)
# and, on a longer one, once per beat of the grid (--beats, also sent early with --ahead, and
# through the trained activation), seen in the desk's trace; and the same captured from what
# the PC plays. Needs the test runner's headless sound server (else the files play silently
# in real time, which steps the desk just the same, and nothing can be captured).
set -euo pipefail
zrvdesk=$1
zrvfollow=$2

# shellcheck source=SCRIPTDIR/../support/private_session.sh
source "$(dirname "$0")/../support/private_session.sh"
# shellcheck source=SCRIPTDIR/../support/shell_assert.sh
source "$(dirname "$0")/../support/shell_assert.sh"

start_private_display

# Eight seconds of kicks at 120 BPM, from 0.5 s on: 16 kicks.
sox -n -r 44100 -c 2 "$work/kick.wav" synth 0.15 sine 150-50 fade q 0 0.15 0.14 vol 0.8
sox -n -r 44100 -c 2 "$work/gap.wav" trim 0 0.35
sox -n -r 44100 -c 2 "$work/lead.wav" trim 0 0.5
parts=("$work/lead.wav")
for _ in $(seq 16); do parts+=("$work/kick.wav" "$work/gap.wav"); done
sox "${parts[@]}" "$work/kicks.wav"
# Sixteen seconds of them for the beat grid, which fires once the tempo has held.
sox "${parts[@]}" "${parts[@]:1}" "$work/kicks16.wav"

trace=$work/trace
# even_steps WHAT: the last $steps steps of the trace are each about half a second apart.
even_steps() {
    tail -n "$steps" "$trace" | awk -v what="$1" 'NR > 1 { gap = ($1 - prev) / 1000; if (gap < 380 || gap > 620) bad = bad " " gap } { prev = $1 }
        END { if (bad) { print what " not 500 ms apart (ms):" bad; exit 1 } }' || fail "uneven $1"
}
start_desk_in_mode_3 "$zrvdesk" "$trace"
sleep 0.3
before=$(lines "$trace")

"$zrvfollow" --kicks "$work/kicks.wav" >"$work/follow.out" 2>"$work/follow.err" || fail "zrvfollow failed"
sleep 0.3
steps=$(($(lines "$trace") - before))
# Locked on the steady kicks, the follower fires the kick it expects next ahead of it, so the
# beat due just as the track ends may step once more.
if [ "$steps" -lt 15 ] || [ "$steps" -gt 17 ]; then fail "$steps steps for 16 kicks"; fi
# One step per kick: the steps are half a second apart. A step missed or doubled is 250 ms
# off; a single late one under ASan on a busy machine came 62 ms late, and how close the steps
# come to the kicks is measured in bench/, so the bounds here are wide.
even_steps "steps"

before=$(lines "$trace")
"$zrvfollow" --beats "$work/kicks16.wav" >"$work/beats.out" 2>"$work/beats.err" || fail "zrvfollow --beats failed"
sleep 0.3
steps=$(($(lines "$trace") - before))
# Locked within five seconds, then a step on every beat to the end.
if [ "$steps" -lt 22 ] || [ "$steps" -gt 33 ]; then fail "$steps steps on the beat grid of 32 kicks"; fi
even_steps "beats"

# The same with the beats sent 30 ms early: as many, as even.
before=$(lines "$trace")
"$zrvfollow" --beats --ahead 30 "$work/kicks16.wav" >"$work/ahead.out" 2>"$work/ahead.err" || fail "zrvfollow --ahead failed"
sleep 0.3
steps=$(($(lines "$trace") - before))
if [ "$steps" -lt 22 ] || [ "$steps" -gt 33 ]; then fail "$steps steps with --ahead on the beat grid of 32 kicks"; fi
even_steps "beats with --ahead"

# Heard through the trained activation and its forward filter, sent early too.
before=$(lines "$trace")
"$zrvfollow" --beats --activation net --ahead 30 "$work/kicks16.wav" >"$work/net.out" 2>"$work/net.err" ||
    fail "zrvfollow --activation net failed"
sleep 0.3
steps=$(($(lines "$trace") - before))
if [ "$steps" -lt 22 ] || [ "$steps" -gt 33 ]; then fail "$steps steps through the net on the beat grid of 32 kicks"; fi
even_steps "beats through the net"

# Capturing what the PC plays, woken by each fragment as it comes: the kicks one by one, and
# the beat grid.
if pactl info >/dev/null 2>&1; then
    capture() { # OUT TRACK ZRVFOLLOW-OPTION...
        local out=$1 track=$2
        shift 2
        "$zrvfollow" "$@" --capture >"$work/$out.out" 2>"$work/$out.err" &
        local follower=$!
        grep -q "Capturing" <(timeout 5 tail -f "$work/$out.err") || fail "zrvfollow $* did not capture"
        before=$(lines "$trace")
        paplay "$track" || fail "paplay failed"
        sleep 0.3
        kill -TERM "$follower"
        wait "$follower" || fail "zrvfollow $* --capture did not end cleanly"
        steps=$(($(lines "$trace") - before))
    }
    capture kicks-capture "$work/kicks.wav" --kicks
    if [ "$steps" -lt 15 ] || [ "$steps" -gt 17 ]; then fail "$steps steps for 16 kicks captured"; fi
    even_steps "captured kicks"
    capture beats-capture "$work/kicks16.wav" --beats
    if [ "$steps" -lt 22 ] || [ "$steps" -gt 33 ]; then fail "$steps steps on the captured beat grid of 32 kicks"; fi
    even_steps "captured beats"
else
    echo "no sound server: the capture cases are skipped"
fi

kill -TERM "$desk"
wait "$desk" || fail "zrvdesk did not end cleanly"
echo "follow desk test: passed"
