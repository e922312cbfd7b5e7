#!/usr/bin/env bash
# Builds the desk and its beat source and starts them side by side.
#   ./run.sh                     listen to what the PC plays (the demo groove without a sound server)
#   ./run.sh --demo              play the built-in demo groove
#   ./run.sh --capture [SOURCE]  listen to a sound source (see vishost --list-sources)
#   ./run.sh FILE...             play these files
#   ./run.sh --follow ...        any of the above with zrvfollow, the beat follower, in place of vishost
#   ./run.sh --sync SOURCE       zrvsync on DJ software's clock: link[:QUANTUM], midi[:PORT], os2l[:TCP-PORT]
set -euo pipefail
# No cd: file names are the caller's, relative to where the caller stands.
here=$(cd "$(dirname "$0")" && pwd)

usage() {
    cat <<'EOF'
Usage: ./run.sh [--demo] [FILE...]
       ./run.sh --capture [SOURCE]
       ./run.sh --follow [any of the above]
       ./run.sh --sync link[:QUANTUM] | midi[:PORT] | os2l[:TCP-PORT]
       ./run.sh -h | --help
Builds zrvdesk and vishost with its beat-detection plug-in, and starts them side by side.
Without arguments vishost listens to what the PC plays, or plays its demo groove when no
sound server answers. With --follow, zrvfollow follows the beat by itself in place of vishost;
with --sync, zrvsync steps the desk on the beats of DJ software's clock (Ableton Link,
MIDI beat clock over JACK, or VirtualDJ's OS2L).
Closing either window ends both.
EOF
}

original=("$@")
source_program=vishost
host_args=()
files=()
demo=false
while [ $# -gt 0 ]; do
    case $1 in
    -h | --help)
        usage
        exit 0
        ;;
    --follow)
        source_program=zrvfollow
        ;;
    --sync)
        if [ $# -lt 2 ] || [[ $2 == -* ]]; then
            echo "run.sh: --sync wants the clock: link, midi or os2l." >&2
            exit 2
        fi
        source_program=zrvsync
        host_args+=(--from "$2")
        shift
        ;;
    --demo)
        demo=true
        host_args+=(--demo)
        ;;
    --capture)
        host_args+=(--capture)
        if [ $# -gt 1 ] && [[ $2 != -* ]]; then
            host_args+=("$2")
            shift
        fi
        ;;
    --)
        shift
        files+=("$@")
        host_args+=(-- "$@")
        break
        ;;
    -*)
        echo "run.sh: unknown option $1." >&2
        usage >&2
        exit 2
        ;;
    *)
        files+=("$1")
        host_args+=("$1")
        ;;
    esac
    shift
done

if [ ${#files[@]} -gt 0 ] && ! $demo; then
    readable=false
    for f in "${files[@]}"; do
        if [ -f "$f" ] && [ -r "$f" ]; then readable=true; fi
    done
    if ! $readable; then
        echo "run.sh: nothing to play: no readable file among ${files[*]} (seen from $PWD)." >&2
        exit 1
    fi
fi

# Before the build, which takes minutes the first time.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display here; on a machine without one, run it as: xvfb-run -a ./run.sh ${original[*]}" >&2
    exit 1
fi

"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZRV_BUILD_TESTS=OFF >/dev/null
cmake --build "$here/build-release" -j "$(nproc)"
bin=$here/build-release/bin

# zrvparty starts the desk, then the source once the desk takes beats, and ends both when
# either ends; its exit status is that of a program that could not start or play.
party=()
[ "$source_program" = zrvfollow ] && party+=(--follow)
[ "$source_program" = zrvsync ] && party+=(--sync)
exec "$bin/zrvparty" "${party[@]}" -- "${host_args[@]}"
