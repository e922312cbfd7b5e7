# shellcheck shell=bash
# Sourced by the shell tests that run the real programs: a scratch folder, the children to
# kill at the end, a runtime directory and X display of the test's own, and waiting.
# The sourcing script defines fail().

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
