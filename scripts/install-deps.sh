#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent: when everything is already there, apt is not touched at all.
set -euo pipefail

packages=(
    # toolchain
    g++ cmake ninja-build pkg-config
    # libraries
    qt6-base-dev libxcb1-dev libgl-dev libpulse-dev libfftw3-dev libsndfile1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # DMX: the OLA client library, and olad for the rig (and the tests, which start their own)
    libola-dev ola
    # runtime: sound server, session bus, virtual display, fonts
    pulseaudio pulseaudio-utils dbus-daemon dbus-bin xvfb xauth xdotool socat
    fonts-liberation fonts-dejavu-core
    # tests: a real media player with MPRIS for the player-command test; the menu entries' checker;
    # sox makes the follower's kick track
    mpv mpv-mpris desktop-file-utils sox
    # the checks of the sources themselves: the shell scripts and the C++ formatting
    shellcheck clang-format
)
case "${1:-}" in
--bench)
    packages+=(aubio-tools sox stress-ng iproute2
        # real-time scheduling of the step timer, which with-rtkit.sh starts where none runs
        rtkit polkitd
        # the real-music set: MIDI songs of games, a General MIDI synthesizer and sound font,
        # and two more drum kits for rendering the training songs (realset.sh --font)
        fluidsynth fluid-soundfont-gm openttd-openmsx planetblupi-music-midi
        timgm6mb-soundfont musescore-general-soundfont-small
        # the beat-grid scorer is checked against the field's reference library; npm installs
        # essentia.js's beat trackers into bench/essentia
        python3-mir-eval nodejs)
    ;;
--package) packages+=(dpkg-dev lintian) ;;
esac

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "Missing packages (${missing[*]}) and no sudo: run this script as root once." >&2
        exit 1
    fi
    sudo=sudo
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
