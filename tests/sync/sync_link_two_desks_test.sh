#!/usr/bin/env bash
# Two desks, each stepped by a zrvsync --from link on a "PC" of its own (a network namespace
# of the test's, on one bridge with a third where a Link peer sets the tempo). Both desks
# step on the same beats. How close they are is measured in bench/, on a quiet machine; here a
# loaded one must not fail it.
set -euo pipefail
# shellcheck source=SCRIPTDIR/../support/private_netns.sh
source "$(dirname "$0")/../support/private_netns.sh"
run_in_private_netns "$@"
zrvdesk=$1
zrvsync=$2
probe=$3

# shellcheck source=SCRIPTDIR/../support/private_session.sh
source "$(dirname "$0")/../support/private_session.sh"
# shellcheck source=SCRIPTDIR/../support/shell_assert.sh
source "$(dirname "$0")/../support/shell_assert.sh"

# Three PCs on one switch: one for each zrvsync and one for the probe (a Link peer that sets
# the tempo). The desks need no network and run here.
start_pc a 1
start_pc b 2
start_pc probe 3

# One desk per PC, each with its own display and runtime directory.
start_desk() { # NAME
    local name=$1 wid
    export XDG_RUNTIME_DIR=$work/run-$name
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    start_virtual_display "$work/xvfb-$name.log"
    "$zrvdesk" --output "trace:$work/trace-$name" >"$work/desk-$name.out" 2>"$work/desk-$name.err" &
    pids+=($!)
    window_id() { xdotool search --onlyvisible --name '^ZRV-1200 Lighting Desk$' 2>/dev/null | head -n 1; }
    has_window() { [ -n "$(window_id)" ]; }
    wait_for "desk $name's window" has_window
    wid=$(window_id)
    wait_for "desk $name's endpoint" test -S "$XDG_RUNTIME_DIR/zrv/windows/ZRV-1200%20Lighting%20Desk"
    for _ in 1 2 3; do xdotool mousemove --window "$wid" 430 220 click 1; done   # AUDIO + to mode 3
    # nsenter itself, not in_pc, so that the pid is the program's and killing it ends it.
    nsenter -t "${pc_pid[$name]}" -n "$zrvsync" --from link >"$work/sync-$name.out" 2>"$work/sync-$name.err" &
    pids+=($!)
}
start_desk a
start_desk b

# The tempo is set by the probe's PC, once both zrvsyncs are in its session.
in_pc probe "$probe" 6 126 2 >"$work/probe.out" 2>"$work/probe.err" || fail "the probe did not see both zrvsyncs"
grep -q "Joined a Link session" "$work/sync-b.err" || fail "the second PC did not join"

# Over the last four seconds, every step of desk a has one of desk b near it and the steps
# are 60/126 s apart, the median within 2 ms. A loaded machine may delay a single step by
# much more (neither program runs in real time here): bench/ measures that.
last=$(awk '$1 != "peers" { t = $2 } END { print t }' "$work/probe.out")
from=$((last - 4000000))
awk -v from="$from" -v to="$last" '
    function median(v, k,    i, j, t) {
        for (i = 2; i <= k; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return v[int((k + 1) / 2)]
    }
    FNR == NR { if ($1 >= from && $1 <= to) a[++n] = $1; next }
    { b[++m] = $1 }
    END {
        if (n < 6) { print "desk a stepped only " n " times"; exit 1 }
        for (i = 1; i <= n; ++i) {
            best = 1e18
            for (j = 1; j <= m; ++j) { d = a[i] - b[j]; if (d < 0) d = -d; if (d < best) best = d }
            apart[i] = best
            if (best > 100000) { printf "desk a stepped at %.0f, desk b %.2f ms away\n", a[i], best / 1000; exit 1 }
            if (i > 1) { gap = (a[i] - a[i - 1]) / 1000; if (gap < 376 || gap > 576) { printf "steps %.1f ms apart\n", gap; exit 1 } }
        }
        mid = median(apart, n)
        if (ENVIRON["ZRV_TEST_VERBOSE"]) printf "median %.2f ms between the desks\n", mid / 1000
        if (mid > 2000) { printf "the desks are %.2f ms apart (median)\n", mid / 1000; exit 1 }
    }' "$work/trace-a" "$work/trace-b" || fail "the two desks are not in step"
echo "sync link two desks test: passed"
