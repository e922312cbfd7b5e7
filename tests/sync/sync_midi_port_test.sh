#!/usr/bin/env bash
# zrvsync told to follow a MIDI port that is not there says so once, in a log as on a
# terminal, and keeps looking: a named port missing, and no hardware MIDI input at all (the
# dummy driver has none).
set -euo pipefail
zrvsync=$1

# shellcheck source=SCRIPTDIR/../support/private_session.sh
source "$(dirname "$0")/../support/private_session.sh"
# shellcheck source=SCRIPTDIR/../support/private_jack.sh
source "$(dirname "$0")/../support/private_jack.sh"
fail() { echo "FAIL: $*" >&2; for f in "$work"/*.err; do [ -s "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2; done; exit 1; }

export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_private_jack

check() {
    local from=$1 said=$2 name=$3
    "$zrvsync" --from "$from" >/dev/null 2>"$work/$name.err" &
    pids+=($!)
    local sync=$!
    wait_for "zrvsync --from $from to say the port is missing" grep -qF "zrvsync: $said" "$work/$name.err"
    # Two more looks for the port (one a second) say nothing new.
    sleep 2.5
    [ "$(grep -cF "$said" "$work/$name.err")" -eq 1 ] || fail "--from $from said it more than once"
    kill -TERM "$sync"
    wait "$sync" || fail "zrvsync --from $from did not end cleanly"
}
check midi:no:port "The JACK server has no port no:port (jack_lsp lists them); waiting for it." named
check midi "The JACK server has no hardware MIDI input; waiting for one (or connect a port to zrvsync:clock_in)." hardware
echo "sync midi port test: passed"
