#!/usr/bin/env bash
# ./run.sh answers a mistake before it installs or builds anything: a bad option gets the
# usage and exit status 2, a list of nothing playable one sentence and 1, a missing display
# one sentence and 1. File names count from where the caller stands.
# Argument: the run.sh to test.
set -euo pipefail
run_sh=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/music"
: >"$work/music/track.wav"
cd "$work/music"
unset DISPLAY WAYLAND_DISPLAY

# shellcheck source=SCRIPTDIR/../support/shell_assert.sh
source "$(dirname "$0")/../support/shell_assert.sh"
check() { # status, first line of standard error, then the arguments
    local want=$1 line=$2 status=0
    shift 2
    "$run_sh" "$@" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = "$want" ] || fail "run.sh $* exits $status, not $want: $(cat "$work/err")"
    [ "$(head -n 1 "$work/err")" = "$line" ] || fail "run.sh $*: '$(head -n 1 "$work/err")'"
}

check 2 "run.sh: unknown option --bogus." --bogus
grep -q "^Usage: ./run.sh" "$work/err" || fail "no usage after an unknown option"
check 2 "run.sh: unknown option -x." track.wav -x
check 1 "run.sh: nothing to play: no readable file among missing.wav other.ogg (seen from $work/music)." \
    missing.wav other.ogg
# track.wav is found here, not in the checkout: the next thing missing is the display.
check 1 "run.sh: no display here; on a machine without one, run it as: xvfb-run -a ./run.sh track.wav" \
    track.wav
check 1 "run.sh: no display here; on a machine without one, run it as: xvfb-run -a ./run.sh --demo" \
    --demo
# The desk's options and the plug-in road are taken, before the build.
check 1 "run.sh: no display here; on a machine without one, run it as: xvfb-run -a ./run.sh --plugin --output none --patch rig.patch --demo" \
    --plugin --output none --patch rig.patch --demo
check 2 "run.sh: --patch wants a value, as for zrvdesk." --patch
"$run_sh" --help | grep -q "^Usage: ./run.sh" || fail "--help shows no usage"
echo "run.sh test: passed"
