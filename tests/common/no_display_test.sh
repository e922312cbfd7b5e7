#!/usr/bin/env bash
# Both programs without a display they can reach: one sentence on standard error and
# exit status 1, not Qt's abort.
set -euo pipefail
zrvdesk=$1
vishost=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=SCRIPTDIR/../support/shell_assert.sh
source "$(dirname "$0")/../support/shell_assert.sh"

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_RUNTIME_DIR=$work
check() { # what, then the command
    local what=$1; shift
    local rc=0
    timeout 20 "$@" >"$work/out" 2>"$work/err" || rc=$?
    [ "$rc" -eq 1 ] || { cat "$work/err" >&2; fail "$what: exit status $rc, not 1"; }
    [ "$(wc -l <"$work/err")" -eq 1 ] || { cat "$work/err" >&2; fail "$what: not one line"; }
    grep -q "display" "$work/err" || { cat "$work/err" >&2; fail "$what: says nothing of the display"; }
    echo "ok: $what: $(cat "$work/err")"
}

# A display number no server answers on.
dead=:$((9800 + RANDOM % 100))
for program in zrvdesk vishost; do
    if [ $program = zrvdesk ]; then cmd=("$zrvdesk"); else cmd=("$vishost" --demo); fi
    (unset DISPLAY; check "$program, DISPLAY unset" "${cmd[@]}")
    DISPLAY=$dead check "$program, DISPLAY=$dead without a server" "${cmd[@]}"
done
