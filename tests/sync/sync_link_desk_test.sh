#!/usr/bin/env bash
# zrvsync following an Ableton Link session of LinkHut steps a real zrvdesk in audio mode 3 on
# the session's beats: at 120, then at 128 BPM set on LinkHut, silent while LinkHut's shared
# transport is stopped and back on a downbeat when it starts. Link finds its peers by
# multicast on every interface, so all of it runs in a network namespace of the test's own
# with only loopback up.
set -euo pipefail
# shellcheck source=SCRIPTDIR/../support/private_netns.sh
source "$(dirname "$0")/../support/private_netns.sh"
run_in_private_netns "$@"
zrvdesk=$1
zrvsync=$2
probe=$3

# shellcheck source=SCRIPTDIR/../support/private_session.sh
source "$(dirname "$0")/../support/private_session.sh"
# shellcheck source=SCRIPTDIR/../support/private_jack.sh
source "$(dirname "$0")/../support/private_jack.sh"
# shellcheck source=SCRIPTDIR/../support/shell_assert.sh
source "$(dirname "$0")/../support/shell_assert.sh"

start_private_display
start_private_jack

trace=$work/trace
start_desk_in_mode_3 "$zrvdesk" "$trace"
sleep 0.3

# LinkHut as a user runs it: keys on its input. 'a' joins Link.
mkfifo "$work/keys"
LinkHut <"$work/keys" >"$work/linkhut.out" 2>"$work/linkhut.err" &
pids+=($!)
exec {keys}>"$work/keys"
press() { printf '%s' "$1" >&"$keys"; }
press a

"$zrvsync" --from link >"$work/sync.out" 2>"$work/sync.err" &
pids+=($!)
sync=$!
wait_for "zrvsync to join LinkHut" grep -q "Joined a Link session" "$work/sync.err"
sleep 2.2 # the beats begin on the next downbeat

# Every beat the probe saw in its seconds has a step of the desk near it and no step falls
# between beats; the median step is within 2 ms of its beat. A loaded machine may delay a
# single step by much more (neither program runs in real time here): bench/ measures that.
on_the_beats() {
    local what=$1 bpm=$2 seconds=$3
    "$probe" "$seconds" >"$work/probe.out" 2>"$work/probe.err" || fail "$what: the probe found no session"
    grep -q " $bpm" "$work/probe.out" || fail "$what: the session is not at $bpm BPM"
    awk -v what="$what" '
        function median(v, k,    i, j, t) {
            for (i = 2; i <= k; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
            return v[int((k + 1) / 2)]
        }
        FNR == NR { if ($1 != "peers") beat[++n] = $2; next }
        { step[++m] = $1 }
        END {
            if (n < 4) { print what ": only " n " beats seen"; exit 1 }
            k = 0
            for (i = 2; i < n; ++i) {
                best = 1e18
                for (j = 1; j <= m; ++j) { d = step[j] - beat[i]; if (d < 0) d = -d; if (d < best) best = d }
                off[++k] = best
                if (best > 100000) { printf "%s: beat at %.0f has no step near it (nearest %.1f ms)\n", what, beat[i], best / 1000; exit 1 }
            }
            for (j = 1; j <= m; ++j) if (step[j] > beat[2] && step[j] < beat[n - 1]) {
                best = 1e18
                for (i = 1; i <= n; ++i) { d = step[j] - beat[i]; if (d < 0) d = -d; if (d < best) best = d }
                if (best > 100000) { printf "%s: a step %.1f ms off any beat\n", what, best / 1000; exit 1 }
            }
            mid = median(off, k)
            if (ENVIRON["ZRV_TEST_VERBOSE"]) printf "%s: median %.2f ms from the beats\n", what, mid / 1000
            if (mid > 2000) { printf "%s: the steps are %.2f ms from the beats (median)\n", what, mid / 1000; exit 1 }
        }' "$work/probe.out" "$trace" || fail "$what: the steps are not on the session's beats"
}

on_the_beats "120 BPM" 120.000 3
for _ in 1 2 3 4 5 6 7 8; do press e; sleep 0.15; done
sleep 0.5
on_the_beats "128 BPM" 128.000 3

# Start and stop shared: LinkHut starts, then stops; the desk is silent while it is stopped.
press s
sleep 0.3
press ' '
sleep 1.5
press ' '
sleep 0.6
start=$(lines "$trace")
sleep 1.5
[ "$(lines "$trace")" -eq "$start" ] || fail "the desk stepped while the session was stopped"
press ' '
"$probe" 3 >"$work/probe.out" 2>"$work/probe.err" || fail "the probe found no session"
first=$(awk -v from="$(tail -n 1 "$trace" | cut -d' ' -f1)" 'NR > '"$start"' { print $1; exit }' "$trace")
[ -n "$first" ] || fail "no step after the session started again"
# The first step after the start is on a downbeat of the session (beat numbers count bars of 4).
awk -v t="$first" '$1 != "peers" { d = t - $2; if (d < 0) d = -d; if (d <= 100000) { found = 1; if ($1 % 4 != 0) { print "first step on beat " $1 " of the bar"; exit 1 } } }
    END { if (!found) { print "first step on no beat"; exit 1 } }' "$work/probe.out" ||
    fail "the beats did not come back on a downbeat"

# A peer takes the tempo to Link's limits: 999 BPM steps every 60 ms, 20 BPM every 3 s.
"$probe" 2 999 >"$work/probe.out" 2>"$work/probe.err" || fail "the probe found no session"
fast=$(awk -v from="$(awk '$1 != "peers" { print $2; exit }' "$work/probe.out")" \
    '$1 >= from + 500000 { if (prev) print int(($1 - prev) / 1000 + 0.5); prev = $1 }' "$trace" |
    sort -n | awk '{ g[++n] = $1 } END { print n, g[int((n + 1) / 2)] }')
read -r count gap <<<"$fast"
if [ "$count" -lt 15 ] || [ "$gap" -lt 58 ] || [ "$gap" -gt 62 ]; then
    fail "at 999 BPM: $count steps, $gap ms apart (median)"
fi
"$probe" 0.1 20 >/dev/null 2>"$work/probe.err" || fail "the probe found no session"
start=$(lines "$trace")
sleep 3.5
slow=$(($(lines "$trace") - start))
[ "$slow" -le 2 ] || fail "at 20 BPM: $slow steps in 3.5 s"
kill -0 "$sync" || fail "zrvsync ended at Link's tempo limits"

press q
kill -TERM "$sync"
wait "$sync" || fail "zrvsync did not end cleanly"
kill -TERM "$desk"
wait "$desk" || fail "zrvdesk did not end cleanly"
echo "sync link desk test: passed"
