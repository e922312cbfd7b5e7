#!/usr/bin/env bash
# Builds everything and runs every test twice: a normal build with warnings as
# errors, and a build under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh --test

jobs=$(nproc)
run_suite() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DZRV_WERROR=ON "$@"
    cmake --build "$dir" -j "$jobs"
    ./scripts/with-test-services.sh ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DZRV_SANITIZE=ON
