#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang, under ASan and UBSan, in build-fuzz, and runs
# each over its corpus and then for SECONDS more (12 unless given; 0: the corpus only).
# Usage: scripts/fuzz.sh [SECONDS] [TARGET-REGEX]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-12}
case "$seconds" in
'' | *[!0-9]*)
    echo "fuzz.sh: SECONDS must be a whole number, not \"$seconds\"." >&2
    exit 2
    ;;
esac

jobs=$(nproc)
cmake -S . -B build-fuzz -G Ninja -DZRV_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZRV_FUZZ=ON -DZRV_BUILD_TESTS=OFF \
    -DZRV_FUZZ_SECONDS="$seconds"
cmake --build build-fuzz -j "$jobs" --target zrv_fuzz
ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -R "^fuzz\.(${2:-.*})\$"
