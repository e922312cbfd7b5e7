#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as the repository's .clang-format says.
# Usage: source_format.sh on|off (off: the check is not switched on for this build).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

if [ "${1:-off}" != on ]; then
    echo "skipped: configure with -DZRV_CHECK_FORMAT=ON to check the formatting"
    exit 77
fi
command -v clang-format >/dev/null ||
    { echo "clang-format is missing: run scripts/install-deps.sh --test" >&2; exit 1; }
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not a git checkout: no list of tracked sources, nothing checked"
    exit 77
fi

mapfile -d '' sources < <(git ls-files -z '*.cpp' '*.h')
echo "clang-format ${#sources[@]} files"
# Each file that is not formatted is named with the lines that differ.
clang-format --dry-run -Werror --style=file "${sources[@]}"
