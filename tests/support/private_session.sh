# shellcheck shell=bash
# Sourced by the shell tests that run the real programs: a scratch folder, the children to
# kill at the end, and a runtime directory and X display of the test's own.
# The sourcing script defines fail().

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# -noreset: without it the server resets when its last client leaves and refuses the next.
start_private_display() {
    export XDG_RUNTIME_DIR=$work/run
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    exec {displayfd}<> <(:)
    Xvfb -noreset -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    read -r -t 10 display <&"$displayfd" || fail "Xvfb did not start"
    export DISPLAY=:$display
}
