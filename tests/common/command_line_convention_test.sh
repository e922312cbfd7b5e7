#!/usr/bin/env bash
# Every program keeps the one command-line convention: -h and --help print the same help
# on standard output, --version one line, a bad option "NAME: sentence" and the usage on
# standard error with exit status 2, and the manual page documents every option of --help.
# Arguments: the programs.
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=SCRIPTDIR/../support/shell_assert.sh
source "$(dirname "$0")/../support/shell_assert.sh"
failures=0

for program in "$@"; do
    name=$(basename "$program")
    echo "# $name"
    "$program" --help >"$work/help" 2>"$work/err" || fail_later "$name --help exits $?"
    "$program" -h >"$work/h" 2>>"$work/err" || fail_later "$name -h exits $?"
    cmp -s "$work/help" "$work/h" || fail_later "$name: -h and --help differ"
    [ ! -s "$work/err" ] || fail_later "$name --help wrote to standard error"
    head -n 1 "$work/help" | grep -q "^Usage: $name " || fail_later "$name --help: no usage line first"

    version=$("$program" --version) || fail_later "$name --version exits $?"
    [[ $version =~ ^$name\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail_later "$name --version says '$version'"

    status=0
    "$program" --no-such-option >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 2 ] || fail_later "$name --no-such-option exits $status, not 2"
    [ ! -s "$work/out" ] || fail_later "$name --no-such-option wrote to standard output"
    [ "$(sed -n 1p "$work/err")" = "$name: unknown option --no-such-option." ] \
        || fail_later "$name: first line of the error is '$(sed -n 1p "$work/err")'"
    sed -n 2p "$work/err" | grep -q "^Usage: $name " || fail_later "$name: no usage after the error"

    "$program" --man-page >"$work/page" || fail_later "$name --man-page exits $?"
    grep -q "^\.TH ${name^^} 1 " "$work/page" || fail_later "$name: no manual page header"
    while read -r option; do
        grep -qF -- "${option//-/\\-}" "$work/page" || fail_later "$name: $option missing from the manual page"
    done < <(grep -o -- '--[a-z][a-z-]*' "$work/help" | sort -u)
done
[ "$failures" = 0 ] || exit 1
echo "command-line convention: $# programs, all kept"
