#!/usr/bin/env bash
# Builds the desk and its beat source and starts them side by side.
#   ./run.sh            listen to what the PC plays (the demo groove without a sound server)
#   ./run.sh --demo     play the built-in demo groove
#   ./run.sh FILE...    play these files
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZRV_BUILD_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)"
bin=build-release/bin

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display here. On a machine without one, run it under a virtual display:" >&2
    echo "    xvfb-run -a ./run.sh $*" >&2
    exit 1
fi

host_args=("$@")
if [ ${#host_args[@]} -eq 0 ]; then
    if pactl info >/dev/null 2>&1; then
        host_args=(--capture)
    else
        echo "No sound server answers: playing the demo groove instead of listening." >&2
        host_args=(--demo)
    fi
fi

"$bin/zrvdesk" &
desk=$!
# Give the desk a moment to open its beat endpoint before the first beat.
sleep 0.5
"$bin/vishost" "${host_args[@]}" &
host=$!
trap 'kill -TERM $desk $host 2>/dev/null || true' INT TERM
# When either one is closed, close the other in order too.
wait -n $desk $host || true
kill -TERM $desk $host 2>/dev/null || true
wait || true
