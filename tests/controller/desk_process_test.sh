#!/usr/bin/env bash
# The real zrvdesk program, black box, on a virtual X display: its beat endpoint, a
# second desk, a stale endpoint, beats from zrvbeat in audio mode 3, bad datagrams,
# unsafe directories, the orderly close on SIGTERM, and a start that says nothing unless
# something needs the user (or --verbose asks).
set -euo pipefail
zrvdesk=$1
zrvbeat=$2

# shellcheck source=SCRIPTDIR/../support/private_session.sh
source "$(dirname "$0")/../support/private_session.sh"

# shellcheck source=SCRIPTDIR/../support/shell_assert.sh
source "$(dirname "$0")/../support/shell_assert.sh"

start_private_display
endpoint=$XDG_RUNTIME_DIR/zrv/windows/ZRV-1200%20Lighting%20Desk

start_desk() { # name, then zrvdesk arguments
    local name=$1; shift
    "$zrvdesk" "$@" >"$work/$name.out" 2>"$work/$name.err" &
    pids+=($!)
    last_pid=$!
}
# Conditions for wait_for: evaluated afresh on every poll.
has_window() { [ -n "$(window_id)" ]; }
trace_has() { [ "$(lines "$trace")" -ge "$1" ]; }
window_id() { xdotool search --onlyvisible --name '^ZRV-1200 Lighting Desk$' 2>/dev/null | head -n 1; }
click() { # client x, y of a control's centre
    xdotool mousemove --window "$wid" "$1" "$2" click 1
}

echo "# a desk binds its endpoint and zrvbeat finds it"
trace=$work/trace
start_desk desk1 --output "trace:$trace"
desk1=$last_pid
wait_for "the endpoint" test -S "$endpoint"
wait_for "the window" has_window
wid=$(window_id)
"$zrvbeat" || fail "zrvbeat did not find the desk"
[ "$(lines "$trace")" = 1 ] || fail "a beat in audio mode 0 wrote the port"
grep -qx '[0-9]* 888 0' "$trace" || fail "start-up did not write 0 to port 888"

echo "# a second desk warns and leaves the endpoint alone"
start_desk desk2 --output none
desk2=$last_pid
wait_for "the warning" grep -q "already running" "$work/desk2.err"
[ "$(grep -c . "$work/desk2.err")" -ge 1 ] || true
kill -TERM "$desk2"
wait "$desk2" || fail "the second desk did not end cleanly"
test -S "$endpoint" || fail "the second desk removed the first one's endpoint"
"$zrvbeat" || fail "beats no longer reach the first desk"

echo "# audio mode 3: every beat is one step"
click 160 202            # N: program 1
for _ in 1 2 3; do click 430 220; done   # AUDIO + to mode 3
sleep 0.3                # the clicks are handled in order; nothing should step on its own
before=$(lines "$trace")
"$zrvbeat" --count 5 --interval 20
wait_for "five steps" trace_has $((before + 5))
sleep 0.3
[ "$(lines "$trace")" = $((before + 5)) ] || fail "more than one step per beat"
[ "$(tail -n 5 "$trace" | awk '{print $3}' | tr '\n' ' ')" = "1 2 4 8 16 " ] \
    || fail "unexpected chase: $(tail -n 5 "$trace")"

echo "# datagrams of the wrong size are ignored"
printf 'short beat!' | socat -u - "UNIX-SENDTO:$endpoint"
printf '0123456789abcdef' | socat -u - "UNIX-SENDTO:$endpoint"
"$zrvbeat"
wait_for "one more step" trace_has $((before + 6))
sleep 0.2
[ "$(lines "$trace")" = $((before + 6)) ] || fail "a wrong-size datagram made a step"

echo "# SIGTERM closes in order: the last byte is 0 and the endpoint goes"
kill -TERM "$desk1"
wait "$desk1" || fail "zrvdesk did not exit 0 on SIGTERM"
[ ! -s "$work/desk1.err" ] || fail "a desk with nothing wrong said: $(cat "$work/desk1.err")"
[ "$(tail -n 1 "$trace" | awk '{print $2, $3}')" = "888 0" ] || fail "port left lit: $(tail -n 1 "$trace")"
test ! -e "$endpoint" || fail "endpoint left behind"
if "$zrvbeat" 2>/dev/null; then fail "zrvbeat found a desk that has gone"; fi

echo "# a stale endpoint left by a crashed desk is replaced"
start_desk crashed --output none
wait_for "the endpoint" test -S "$endpoint"
{ kill -KILL "$last_pid"; wait "$last_pid"; } 2>/dev/null || true
test -S "$endpoint" || fail "no stale endpoint to test with"
start_desk desk3 --verbose --output none
desk3=$last_pid
wait_for "the new desk to receive" "$zrvbeat" 2>/dev/null
grep -q "already running" "$work/desk3.err" && fail "a stale endpoint was taken for a live desk"
grep -q "^zrvdesk: the step timer runs with " "$work/desk3.err" \
    || fail "--verbose did not tell the scheduling: $(cat "$work/desk3.err")"
kill -TERM "$desk3"; wait "$desk3"

echo "# a runtime directory open to others is refused"
chmod 755 "$XDG_RUNTIME_DIR/zrv"
start_desk desk4 --output none
desk4=$last_pid
wait_for "the refusal" grep -q "open to other users" "$work/desk4.err"
if "$zrvbeat" 2>/dev/null; then fail "beats went through an unsafe directory"; fi
kill -TERM "$desk4"; wait "$desk4"
chmod 700 "$XDG_RUNTIME_DIR/zrv"

echo "desk process test: passed"
