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
    # beat clocks: MIDI over the JACK API, Ableton Link (header only), OS2L's JSON and its
    # DNS-SD announcement
    libjack-jackd2-dev ableton-link-dev nlohmann-json3-dev libavahi-client-dev
    # DMX: the OLA client library, and olad for the rig (and the tests, which start their own)
    libola-dev ola
    # runtime: sound server, session bus, virtual display, fonts
    pulseaudio pulseaudio-utils dbus-daemon dbus-bin xvfb xauth xdotool socat
    fonts-liberation fonts-dejavu-core
    # tests: a real media player with MPRIS for the player-command test; the menu entries' checker;
    # sox makes the follower's kick track
    mpv mpv-mpris desktop-file-utils sox
    # the beat clocks' real peers: a private JACK server, jack_midi_clock, LinkHut; network
    # namespaces for every Link peer
    jackd2 jack-midi-clock ableton-link-utils iproute2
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
        timgm6mb-soundfont musescore-general-soundfont-small)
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
# Through env: sudo drops the caller's environment, and jackd2's question about real-time
# priority must not wait for an answer.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
