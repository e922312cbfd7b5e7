#!/usr/bin/env bash
# Runs a command inside a private test environment: its own runtime directory,
# session bus, headless sound server (null sink) and the Qt offscreen platform.
set -euo pipefail

runtime=$(mktemp -d /tmp/zrv-test-XXXXXX)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
# The user's own settings file stays out of the tests: every program reads one at start.
export XDG_CONFIG_HOME=$runtime/config
export QT_QPA_PLATFORM=offscreen
export PULSE_RUNTIME_PATH=$runtime/pulse
export HOME=${HOME:-$runtime}
# Sanitizer builds: known third-party leaks only, so a leak of ours still fails.
scripts=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export TSAN_OPTIONS="suppressions=$scripts/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
# Whole allocation stacks, so a leak inside a library is told by that library's frame (the
# fast unwinder stops at the first frame without a frame pointer).
export ASAN_OPTIONS="fast_unwind_on_malloc=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

cleanup() {
    if [ -n "${pulse_pid:-}" ]; then kill "$pulse_pid" 2>/dev/null || true; wait "$pulse_pid" 2>/dev/null || true; fi
    rm -rf "$runtime"
}
trap cleanup EXIT

# A daemon of our own, not the user's: no autospawn, no config, only a null sink.
if command -v pulseaudio >/dev/null; then
    mkdir -p "$PULSE_RUNTIME_PATH"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --system=false \
        --use-pid-file=false --log-target=stderr --log-level=error \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$PULSE_RUNTIME_PATH/native" \
        -L "module-null-sink sink_name=zrv_null" \
        -L "module-always-sink" 2>"$runtime/pulse.log" &
    pulse_pid=$!
    export PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native
    for _ in $(seq 50); do
        [ -S "$PULSE_RUNTIME_PATH/native" ] && break
        sleep 0.1
    done
    pactl set-default-sink zrv_null >/dev/null 2>&1 || echo "note: headless sound server did not start" >&2
fi

# No exec: the EXIT trap must still run to stop the sound server and remove the directory.
dbus-run-session -- "$@"
