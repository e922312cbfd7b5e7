#!/usr/bin/env bash
# Installs what the beat activation's training needs: the Debian packages whose music it is
# taught on (and only those: every other package is kept to measure the result from outside),
# the renderers, and Torch for the CPU.
#   tools/beat-train/install.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/packages.sh
. "$here/packages.sh"
tools=(python3-torch python3-numpy libopenmpt-dev fluidsynth sox libsox-fmt-all vorbis-tools
    flac opus-tools lmms hydrogen nodejs fluid-soundfont-gm timgm6mb-soundfont musescore-general-soundfont-small)
want=("${tools[@]}" "${train_packages[@]}" "${held_out_packages[@]}")
missing=()
for p in "${want[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
