#!/usr/bin/env bash
# Installs the Debian packages that building and running need, and with an option
# those that testing, benchmarking or packaging need too.
# Idempotent: when everything is already there, apt is not touched at all.
set -euo pipefail

usage() {
    cat <<'EOF_USAGE'
Usage: scripts/install-deps.sh [--test | --bench | --package | --package-check]
Installs the Debian packages that building and running the programs need (./run.sh);
--test adds what the tests need (./test.sh), --bench what the benchmarks need on top of
that, --package what building the .deb needs, --package-check that and lintian, which
checks it (scripts/build-deb.sh --check).
EOF_USAGE
}

# Building and running: the toolchain, the libraries, olad for a DMX rig, the panel's fonts.
packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libxcb1-dev libgl-dev libpulse-dev libfftw3-dev libsndfile1-dev
    # beat clocks: MIDI over the JACK API, Ableton Link (header only), OS2L's JSON and its
    # DNS-SD announcement
    libjack-jackd2-dev ableton-link-dev nlohmann-json3-dev libavahi-client-dev
    # OSC for tablet control apps
    liblo-dev
    # MIDI controllers: RtMidi serves the ALSA sequencer and JACK
    librtmidi-dev
    # the web remote: Qt's HTTP server and WebSockets, and the QR code of its address
    qt6-websockets-dev qt6-httpserver-dev libqrencode-dev
    libola-dev ola
    fonts-liberation fonts-dejavu-core
)
# The tests: the test framework; a private sound server, session bus and virtual display;
# a real media player with MPRIS for the player-command test; the menu entries' checker;
# sox makes the follower's kick track; the checks of the shell scripts and the formatting.
test_packages=(
    libgtest-dev libgmock-dev
    pulseaudio pulseaudio-utils dbus-daemon dbus-bin xvfb xauth xdotool socat
    mpv mpv-mpris desktop-file-utils sox
    # the beat clocks' real peers: a private JACK server, jack_midi_clock, LinkHut; iproute2
    # for the network namespaces (unshare -n, lo up) every Link peer and DNS-SD advert of the
    # tests runs in
    jackd2 jack-midi-clock ableton-link-utils iproute2
    # oscsend, oscsendfile and oscdump: the OSC surface's real peers
    liblo-tools
    # the web remote's page in a real browser (playwright-core comes from npm into the build)
    chromium nodejs
    shellcheck clang-format
    # the fuzz targets (scripts/fuzz.sh): clang and the libFuzzer it links
    clang libclang-rt-dev
)
case "${1:-}" in
"") ;;
--test) packages+=("${test_packages[@]}") ;;
--bench)
    packages+=("${test_packages[@]}" libbenchmark-dev aubio-tools sox stress-ng iproute2
        # real-time scheduling of the step timer, which with-rtkit.sh starts where none runs
        rtkit polkitd
        # the real-music set: MIDI songs of games, a General MIDI synthesizer and sound font,
        # and two more drum kits for rendering the training songs (realset.sh --font)
        fluidsynth fluid-soundfont-gm openttd-openmsx planetblupi-music-midi
        timgm6mb-soundfont musescore-general-soundfont-small
        # the beat-grid scorer is checked against the field's reference library; npm installs
        # essentia.js's beat trackers into tools/beat-eval/essentia
        python3-mir-eval nodejs
        # the beat activation's training decodes the Opus recordings of warzone2100-music
        opus-tools)
    ;;
--package) packages+=(dpkg-dev) ;;
--package-check) packages+=(dpkg-dev lintian) ;;
-h | --help)
    usage
    exit 0
    ;;
*)
    echo "install-deps.sh: unknown option $1." >&2
    usage >&2
    exit 2
    ;;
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
