#!/usr/bin/env bash
# The problems a user must fix or know, for a user who started the programs from the menu
# (standard error no terminal, no TERM): desktop notifications on a session bus of the test's
# own, taken by a notification server of the test's own; none for a start from a terminal.
# zrvsync's OS2L announcement multicasts, so it runs only inside a network namespace.
set -euo pipefail
if [ -z "${ZRV_TEST_BUS:-}" ]; then
    if [ -z "${ZRV_TEST_NETNS:-}" ] && unshare -n true 2>/dev/null; then
        exec unshare -n env ZRV_TEST_NETNS=1 "$0" "$@"
    fi
    [ -z "${ZRV_TEST_NETNS:-}" ] || ip link set lo up
    exec env ZRV_TEST_BUS=1 dbus-run-session -- "$0" "$@"
fi
zrvdesk=$1
zrvfollow=$2
zrvsync=$3
server=$4

# shellcheck source=SCRIPTDIR/../support/shell_assert.sh
source "$(dirname "$0")/../support/shell_assert.sh"
# shellcheck source=SCRIPTDIR/../support/private_session.sh
source "$(dirname "$0")/../support/private_session.sh"

export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_CONFIG_HOME=$work/config
export QT_QPA_PLATFORM=offscreen
export PULSE_SERVER=unix:$work/no-sound-server
unset TERM
notices=$work/notices

"$server" "$notices" 2>"$work/server.err" &
pids+=($!)
wait_for "the notification server" test -e "$notices"

# count TEXT: how many notifications hold TEXT.
count() { grep -c -F -- "$1" "$notices" || true; }
noticed() { [ "$(count "$1")" -ge 1 ]; }
endpoint=$XDG_RUNTIME_DIR/zrv/windows/ZRV-1200%20Lighting%20Desk
# stop PID: ends a program and waits for it; what it had to send is sent by then.
stop() { kill -TERM "$1"; wait "$1" || fail "pid $1 did not end in order"; }

echo "# started from a terminal: standard error only"
TERM=xterm "$zrvdesk" --output parport:/nonexistent 2>"$work/terminal.err" &
desk=$!
pids+=("$desk")
wait_for "the terminal desk's sentence" grep -q "not driven" "$work/terminal.err"
wait_for "the terminal desk's endpoint" test -S "$endpoint"
stop "$desk"
[ "$(lines "$notices")" = 0 ] || fail "a terminal start notified: $(cat "$notices")"

echo "# from the menu: the lights not driven, once"
"$zrvdesk" --output parport:/nonexistent 2>"$work/desk.err" &
desk=$!
pids+=("$desk")
wait_for "the lights' notification" noticed \
    "zrvdesk	The lights are not driven: cannot use /nonexistent (No such file or directory);"
wait_for "the desk's endpoint" test -S "$endpoint"

echo "# a second desk: no beats for it"
"$zrvdesk" --output none 2>"$work/desk2.err" &
desk2=$!
pids+=("$desk2")
wait_for "the second desk's notification" noticed \
    "zrvdesk	Another ZRV-1200 Lighting Desk is already running; this one will not receive beats."
stop "$desk2"
stop "$desk"
[ "$(count "not driven")" = 1 ] || fail "the lights told $(count "not driven") times"
[ "$(lines "$notices")" = 2 ] || fail "more than the two problems: $(cat "$notices")"

echo "# zrvfollow without a sound server or a desk: the demo plays, the beats go nowhere"
: >"$notices"
"$zrvfollow" 2>"$work/follow.err" &
follow=$!
pids+=("$follow")
wait_for "the demo's notification" noticed \
    "zrvfollow	No sound server to listen to; playing the built-in demo silently."
wait_for "the missing desk's notification" noticed \
    "zrvfollow	No desk is running: the beats go nowhere until one starts."

echo "# a desk comes and goes: its going is news again"
TERM=xterm "$zrvdesk" --output none 2>"$work/desk3.err" &
desk=$!
pids+=("$desk")
wait_for "zrvfollow to find the desk" grep -q "Found the desk" "$work/follow.err"
stop "$desk"
wait_for "the closed desk's notification" noticed \
    "zrvfollow	The desk has closed: the beats go nowhere until one starts."
stop "$follow"
[ "$(count "No sound server")" = 1 ] || fail "the demo told $(count "No sound server") times"
[ "$(lines "$notices")" = 3 ] || fail "not the three notifications: $(cat "$notices")"

if [ -n "${ZRV_TEST_NETNS:-}" ]; then
    echo "# zrvsync without a desk"
    : >"$notices"
    "$zrvsync" --from os2l:0 2>"$work/sync.err" &
    sync=$!
    pids+=("$sync")
    wait_for "zrvsync's notification" noticed \
        "zrvsync	No desk is running: the beats go nowhere until one starts."
    stop "$sync"
else
    echo "# zrvsync left out: no network namespace for its OS2L announcement"
fi
echo "PASS"
