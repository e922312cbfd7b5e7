#!/usr/bin/env bash
# Builds zrv1200_<version>_<arch>.deb in a release build of its own. --install then installs
# it with apt-get; --check checks it with lintian (errors fail the script), installs it, runs
# the installed programs and removes it again. Only --check needs lintian, so only --check
# installs it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build-deb

usage() {
    cat <<'EOF_USAGE'
Usage: scripts/build-deb.sh [--install | --check]
Builds build-deb/zrv1200_<version>_<arch>.deb.
  --install  then installs it with apt-get (remove it with: sudo apt-get remove zrv1200)
  --check    then checks it with lintian, installs it, runs the installed programs, and
             removes it again
EOF_USAGE
}
mode=build
case "${1:-}" in
"") ;;
--install) mode=install ;;
--check) mode=check ;;
-h | --help)
    usage
    exit 0
    ;;
*)
    echo "build-deb.sh: unknown option $1." >&2
    usage >&2
    exit 2
    ;;
esac
[ $# -le 1 ] || { echo "build-deb.sh: one option at most." >&2; usage >&2; exit 2; }

if [ "$mode" = check ]; then
    "$here/scripts/install-deps.sh" --package-check
else
    "$here/scripts/install-deps.sh" --package
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZRV_BUILD_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/zrv1200_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/zrv1200_*.deb)
deb=${debs[0]}
echo "Built $deb"
[ "$mode" != build ] || exit 0
if [ "$mode" = check ]; then
    lintian --fail-on error --tag-display-limit 0 "$deb"
    echo "lintian: no errors"
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$deb" >/dev/null
if [ "$mode" = install ]; then
    echo "Installed. Remove it again with: ${sudo:+$sudo }apt-get remove zrv1200"
    exit 0
fi
listed=$(dpkg-query -L zrv1200)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
programs=$(grep '^/usr/bin/' <<<"$listed" | xargs -n 1 basename)
[ -n "$programs" ] || { echo "the package installs no program" >&2; exit 1; }
for program in $programs; do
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
