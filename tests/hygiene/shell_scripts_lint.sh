#!/usr/bin/env bash
# Runs shellcheck over every shell script the repository tracks: the *.sh files and the
# scripts without an extension (run.sh's siblings, .ci/run) that start with a shell's #!.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

command -v shellcheck >/dev/null ||
    { echo "shellcheck is missing: run scripts/install-deps.sh --test" >&2; exit 1; }
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not a git checkout: no list of tracked scripts, nothing checked"
    exit 77
fi

scripts=()
while IFS= read -r -d '' file; do
    case "${file##*/}" in
    *.sh) scripts+=("$file") ;;
    *.*) ;;
    *) head -n 1 "$file" | grep -Eq '^#!.*\b(ba|da)?sh\b' && scripts+=("$file") ;;
    esac
done < <(git ls-files -z)

echo "shellcheck ${#scripts[@]} scripts"
# -x with the script's own folder as the source path: sourced helpers are checked in place.
shellcheck --external-sources --source-path=SCRIPTDIR "${scripts[@]}"
