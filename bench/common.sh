# shellcheck shell=bash
# Sourced by the benchmarks (run.sh, ola.sh): the release build, the scratch folder and the
# processes to stop at the end, a virtual display, and the desk driven through its window.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=${ZRV_BENCH_BUILD:-$root/build-bench}
bin=$build/bin
# The accuracy harness (rendering, truth, scoring) and where the figures are written.
# shellcheck disable=SC2034 # used by the scripts that source this
eval_dir=$root/tools/beat-eval
# shellcheck disable=SC2034
results_dir=$root/docs/benchmarks

# bench_build TARGET...: installs what the benchmarks need and builds the targets in release mode.
bench_build() {
    "$root/scripts/install-deps.sh" --bench
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZRV_BUILD_BENCH=ON \
        -DZRV_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" -j 2 --target "$@"
}

# ---- inside the private environment: a scratch folder, stopped children, messages -----------
# bench_scratch NAME: the scratch folder $work, removed at the end with the children in $pids
# stopped; NAME signs the messages.
bench_scratch() {
    bench_name=$1
    work=$(mktemp -d "/tmp/zrv-$1-XXXXXX")
    pids=()
    trap cleanup EXIT
}
cleanup() {
    for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
    sleep 0.6
    for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
log() { echo "[$bench_name $(date +%T)] $*" >&2; }
fail() {
    echo "$bench_name: $*" >&2
    # What the programs said is often why.
    for f in "$work"/*.out; do
        [ -s "$f" ] && sed "s|^|  $(basename "$f" .out): |" "$f" >&2
    done
    exit 1
}
wait_for() { # what, command...: polls for up to 10 s
    local what=$1
    shift
    for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
    fail "timed out waiting for $what"
}
stats() { sort -n | awk -f "$here/percentiles.awk"; }
lines() { [ -f "$1" ] && wc -l <"$1" || echo 0; }
has_lines() { [ "$(lines "$1")" -ge "$2" ]; }

# The windows go to a virtual display of our own (start_virtual_display LOG), so the desk is
# driven by real clicks.
# shellcheck source=SCRIPTDIR/../scripts/virtual-display.sh
source "$root/scripts/virtual-display.sh"

# ---- the desk, driven through its window ----------------------------------------------------
desk_title='^ZRV-1200 Lighting Desk$'
desk_pid=""
wid=""
window_of() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_of "$1")" ]; }
# start_gui PIDVAR OUTFILE TITLE COMMAND...: starts a program and waits for its window.
# Xvfb now and then refuses the connection of a program started right after another one
# has ended (Qt then aborts with "could not connect to display"); such a start is retried.
start_gui() {
    local var=$1 outfile=$2 title=$3 pid
    shift 3
    for _ in 1 2 3; do
        "$@" >"$outfile" 2>&1 &
        pid=$!
        pids+=("$pid")
        printf -v "$var" '%s' "$pid"
        for _ in $(seq 200); do
            has_window "$title" && return 0
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        kill -0 "$pid" 2>/dev/null && break
        grep -q -e "could not connect to display" -e "does not answer" "$outfile" || break
        log "the virtual display refused a connection; starting the program again"
        sleep 0.5
    done
    fail "timed out waiting for the window $title"
}
# start_desk ZRVDESK-ARGUMENTS...: the desk, once its window and beat endpoint are up; what it
# says goes to desk.out.
start_desk() {
    start_gui desk_pid "$work/desk.out" "$desk_title" "$bin/zrvdesk" "$@"
    wid=$(window_of "$desk_title")
    wait_for "the desk's beat endpoint" "$bin/zrvbeat" --count 0
}
# Until its window has gone, so the next desk does not meet this one.
stop_desk() {
    kill -TERM "$desk_pid" 2>/dev/null || true
    wait "$desk_pid" 2>/dev/null || true
    wait_for "the desk's window to go" eval "! has_window '$desk_title'"
}
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
# Keypad: Button1 makes the speed the target, then a digit button (centres of 20x20 buttons).
digit_x=(96 96 128 160 96 128 160 96 128 160)
digit_y=(202 106 106 106 138 138 138 170 170 170)
set_speed() { click 48 58; click "${digit_x[$1]}" "${digit_y[$1]}"; }
# The step interval of each speed level, in ms.
intervals=(0 1000 667 500 333 222 166 125 80 60)

# step_run LABEL MS_PER_LEVEL MIN_STEPS ZRVDESK-ARGUMENTS...: a desk tracing its port steps
# through speed levels 1 to 9; writes the periods ("level ms" lines) to steps-LABEL.periods.
step_run() {
    local label=$1 ms=$2 min=$3 trace=$work/steps-$1.trace level before want
    shift 3
    start_desk --output "trace:$trace" "$@"
    for level in 1 2 3 4 5 6 7 8 9; do
        before=$(lines "$trace")
        want=$((ms / intervals[level]))
        [ "$want" -lt "$min" ] && want=$min
        set_speed "$level"
        # Two writes are skipped: one may still come at the old speed before the click is handled.
        local needed=$((before + want + 3))
        while [ "$(lines "$trace")" -lt "$needed" ]; do
            kill -0 "$desk_pid" 2>/dev/null || fail "the desk ended during the step run"
            sleep 0.05
        done
        echo "$level $((before + 3)) $((before + want + 3))" >>"$work/steps-$label.ranges"
    done
    set_speed 0
    stop_desk
    : >"$work/steps-$label.periods"
    while read -r level first last; do
        awk -v from="$first" -v to="$last" -v level="$level" \
            'NR >= from && NR <= to { if (NR > from) print level, ($1 - prev) / 1000; prev = $1 }' \
            "$trace" >>"$work/steps-$label.periods"
    done <"$work/steps-$label.ranges"
}
