# shellcheck shell=bash
# Sourced by the shell tests that run the real programs: a scratch folder, the children to
# kill at the end, a runtime directory and X display of the test's own, and waiting.
# fail() is shell_assert.sh's, which the test sources too.

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# wait_for WHAT COMMAND...: polls the command for up to $wait_seconds (10 unless the test sets
# it); the programs answer in milliseconds.
wait_for() {
    local what=$1 tries=$((${wait_seconds:-10} * 20))
    shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.05; done
    fail "timed out waiting for $what"
}

# shellcheck source=SCRIPTDIR/../../scripts/virtual-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual-display.sh"

start_private_display() {
    export XDG_RUNTIME_DIR=$work/run
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    start_virtual_display "$work/xvfb.log"
}

# start_desk_in_mode_3 ZRVDESK TRACE: a zrvdesk writing its port to TRACE, its window up, its
# beat link listening and its audio mode put to 3 (AUDIO + three times), so each beat steps
# it. Sets desk (its pid, for the caller) and wid (its window).
desk_window() { xdotool search --onlyvisible --name '^ZRV-1200 Lighting Desk$' 2>/dev/null | head -n 1; }
has_desk_window() { [ -n "$(desk_window)" ]; }
start_desk_in_mode_3() {
    "$1" --output "trace:$2" >"$work/desk.out" 2>"$work/desk.err" &
    pids+=($!)
    # shellcheck disable=SC2034
    desk=$!
    wait_for "the desk's window" has_desk_window
    wid=$(desk_window)
    wait_for "the desk's endpoint" test -S "$XDG_RUNTIME_DIR/zrv/windows/ZRV-1200%20Lighting%20Desk"
    for _ in 1 2 3; do xdotool mousemove --window "$wid" 430 220 click 1; done
}
