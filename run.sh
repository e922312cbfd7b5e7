#!/usr/bin/env bash
# Builds the desk and its beat source and starts them side by side.
#   ./run.sh                     zrvfollow follows the beat of what the PC plays (its demo groove
#                                without a sound server)
#   ./run.sh --demo              play the built-in demo groove
#   ./run.sh --capture [SOURCE]  listen to a sound source (see zrvfollow --list-sources)
#   ./run.sh FILE...             play these files
#   ./run.sh --plugin ...        any of the above with vishost and its beat-detection plug-in
#   ./run.sh --sync SOURCE       zrvsync on DJ software's clock: link[:QUANTUM], midi[:PORT], os2l[:TCP-PORT]
#   --output BACKEND, --patch FILE  the desk's outputs and fixture patch, as for zrvdesk
# The settings file (~/.config/zrv1200/settings) is read as by zrvparty; these override it.
set -euo pipefail
# No cd: file names are the caller's, relative to where the caller stands.
here=$(cd "$(dirname "$0")" && pwd)

usage() {
    cat <<'EOF'
Usage: ./run.sh [--output BACKEND]... [--patch FILE] [--demo] [FILE...]
       ./run.sh [desk options] --capture [SOURCE]
       ./run.sh [desk options] --plugin [any of the above]
       ./run.sh [desk options] --sync link[:QUANTUM] | midi[:PORT] | os2l[:TCP-PORT]
       ./run.sh -h | --help
Builds the programs and starts zrvdesk with its beat source, as zrvparty does. Without
arguments zrvfollow follows the beat of what the PC plays (zrvfollow --beats), or of its
demo groove when no sound server answers. With --plugin, vishost and its beat-detection
plug-in do it instead; with --sync, zrvsync steps the desk on the beats of DJ software's
clock (Ableton Link, MIDI beat clock over JACK, or VirtualDJ's OS2L).
--output and --patch go to the desk (see zrvdesk --help). The settings file
(~/.config/zrv1200/settings) is read as ever; what is given here overrides it.
Closing either window ends both.
EOF
}

original=("$@")
source_program=
desk_args=()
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
    --plugin)
        source_program=vishost
        ;;
    --output | --patch)
        if [ $# -lt 2 ]; then
            echo "run.sh: $1 wants a value, as for zrvdesk." >&2
            exit 2
        fi
        desk_args+=("$1" "$2")
        shift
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
# Without a choice here, the settings' [zrvparty] source, or else zrvfollow.
party=("${desk_args[@]}")
[ "$source_program" = zrvfollow ] && party+=(--follow)
[ "$source_program" = zrvsync ] && party+=(--sync)
[ "$source_program" = vishost ] && party+=(--plugin)
exec "$bin/zrvparty" "${party[@]}" -- "${host_args[@]}"
