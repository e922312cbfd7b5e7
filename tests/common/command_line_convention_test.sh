#!/usr/bin/env bash
# Every program keeps the one command-line convention: -h and --help print the same help
# on standard output, --version one line, a bad option "NAME: sentence" and the usage on
# standard error with exit status 2, and the manual page documents every option of --help.
# Arguments: the programs.
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for program in "$@"; do
    name=$(basename "$program")
    echo "# $name"
    "$program" --help >"$work/help" 2>"$work/err" || fail "$name --help exits $?"
    "$program" -h >"$work/h" 2>>"$work/err" || fail "$name -h exits $?"
    cmp -s "$work/help" "$work/h" || fail "$name: -h and --help differ"
    [ ! -s "$work/err" ] || fail "$name --help wrote to standard error"
    head -n 1 "$work/help" | grep -q "^Usage: $name " || fail "$name --help: no usage line first"

    version=$("$program" --version) || fail "$name --version exits $?"
    [[ $version =~ ^$name\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$name --version says '$version'"

    status=0
    "$program" --no-such-option >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 2 ] || fail "$name --no-such-option exits $status, not 2"
    [ ! -s "$work/out" ] || fail "$name --no-such-option wrote to standard output"
    [ "$(sed -n 1p "$work/err")" = "$name: unknown option --no-such-option." ] \
        || fail "$name: first line of the error is '$(sed -n 1p "$work/err")'"
    sed -n 2p "$work/err" | grep -q "^Usage: $name " || fail "$name: no usage after the error"

    "$program" --man-page >"$work/page" || fail "$name --man-page exits $?"
    grep -q "^\.TH ${name^^} 1 " "$work/page" || fail "$name: no manual page header"
    while read -r option; do
        grep -qF -- "${option//-/\\-}" "$work/page" || fail "$name: $option missing from the manual page"
    done < <(grep -o -- '--[a-z][a-z-]*' "$work/help" | sort -u)
done
[ "$failures" = 0 ] || exit 1
echo "command-line convention: $# programs, all kept"
