#!/usr/bin/env bash
# Builds everything and runs every test twice: a normal build with warnings as
# errors, and a build under AddressSanitizer + UndefinedBehaviorSanitizer; then the fuzz
# targets, each for a few seconds.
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

# The threads of the OLA sender, the beat link, the OSC surface and the timed beats, under
# ThreadSanitizer:
# only those tests, so the third build stays small.
cmake -S . -B build-tsan -G Ninja -DZRV_WERROR=ON -DCMAKE_BUILD_TYPE=Debug -DZRV_TSAN=ON
cmake --build build-tsan -j "$jobs" --target zrv_ola_output_tests zrv_link_tests zrv_link_qt_tests \
    osc_surface_tests timed_beat_tests
./scripts/with-test-services.sh ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
    -R '^(OlaOutputTest|EndpointLocation|QtWindowEndpoint|RegisterWindowMessage|WindowEndpointTest|WindowMessage|Zrvbeat|OscSurfaceTest|TimedBeatDelivery)\.'

# Every parser of outside input under libFuzzer (clang, ASan, UBSan): its corpus, then 12 s.
./scripts/fuzz.sh 12
