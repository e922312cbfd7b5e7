# shellcheck shell=bash
# Sourced by the shell tests and the benchmarks. start_virtual_display LOG starts a virtual X
# display of the caller's own and exports DISPLAY; the caller keeps the children to stop in
# pids and defines fail().
# -noreset: without it the server resets when its last client leaves and refuses the next.
start_virtual_display() {
    local log=$1 displayfd display
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    exec {displayfd}<> <(:)
    Xvfb -noreset -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >"$log" 2>&1 &
    pids+=($!)
    read -r -t 10 display <&"$displayfd" || fail "Xvfb did not start"
    export DISPLAY=:$display
}
