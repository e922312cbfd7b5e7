#!/usr/bin/env bash
# Runs one fuzz target: every input of its corpus first, then SECONDS of fuzzing (none for 0).
# Usage: run-target.sh FUZZER CORPUS WORK FOUND SECONDS [DICT]
# What the fuzzer learns goes to WORK (kept between runs), what crashes it to FOUND.
set -euo pipefail
fuzzer=$1 corpus=$2 work=$3 found=$4 seconds=$5 dict=${6:-}
mkdir -p "$work" "$found"

options=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$found/")
[ -n "$dict" ] && options+=(-dict="$dict")
if [ "$seconds" -eq 0 ]; then
    options+=(-runs=0)
else
    options+=(-max_total_time="$seconds")
fi

before=$(find "$found" -type f | wc -l)
status=0
"$fuzzer" "${options[@]}" "$work" "$corpus" || status=$?
[ "$status" -eq 0 ] && exit 0
if [ "$(find "$found" -type f | wc -l)" -gt "$before" ]; then
    echo "The input that failed is in $found; run it alone with: $fuzzer FILE" >&2
fi
exit "$status"
