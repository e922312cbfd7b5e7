#!/usr/bin/env bash
# Builds zrv1200_<version>_<arch>.deb in a release build of its own and checks it with
# lintian (errors fail the script). With --install it then installs the package with
# apt-get as a user would, runs the installed programs, and removes it again.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build-deb

"$here/scripts/install-deps.sh" --package
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZRV_BUILD_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/zrv1200_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/zrv1200_*.deb)
deb=${debs[0]}
echo "Built $deb"
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "lintian: no errors"

[ "${1:-}" = "--install" ] || exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$deb" >/dev/null
listed=$(dpkg-query -L zrv1200)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for program in zrvdesk vishost zrvbeat zrvfollow; do
    command -v "$program" >/dev/null || { echo "$program is not on the PATH" >&2; exit 1; }
    "$program" --version
    man -w "$program" >/dev/null
done
# The installed vishost finds the installed plug-in and runs it until told to stop.
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work
chmod 700 "$work"
vishost --demo 2>"$work/host.err" &
host=$!
for _ in $(seq 100); do grep -q "Running" "$work/host.err" && break; sleep 0.1; done
kill -TERM "$host"
wait "$host" || { cat "$work/host.err" >&2; exit 1; }
grep -q "Running Beat-Detect-Vis" "$work/host.err" || { cat "$work/host.err" >&2; exit 1; }

DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq zrv1200 >/dev/null
left=""
while read -r path; do
    [ -f "$path" ] && left+="$path "
done <<<"$listed"
[ -z "$left" ] || { echo "left behind after removal: $left" >&2; exit 1; }
echo "The package installs, runs and removes cleanly."
