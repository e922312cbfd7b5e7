#!/usr/bin/env bash
# The installed tree, as a user gets it: installed into a temporary DESTDIR and run from
# another folder. Every program answers --version and has its manual page; the menu
# entries and the icon are there; on a virtual display the installed desk, set to audio
# mode 3 by clicks, steps on a beat from the installed zrvbeat and on the beats the
# installed vishost and its installed plug-in find in the demo groove.
# Arguments: the build directory, then the names of the installed programs.
set -euo pipefail
build=$1
shift

# shellcheck source=SCRIPTDIR/../support/private_session.sh
source "$(dirname "$0")/../support/private_session.sh"
# shellcheck source=SCRIPTDIR/../support/shell_assert.sh
source "$(dirname "$0")/../support/shell_assert.sh"
wait_seconds=20

echo "# install into a DESTDIR"
DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" \
    || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
usr=$work/root/usr
mkdir "$work/elsewhere"
cd "$work/elsewhere"

echo "# every program answers --version and has a manual page"
for program in "$@"; do
    version=$("$usr/bin/$program" --version) || fail "installed $program --version failed"
    [[ $version =~ ^$program\ [0-9.]+$ ]] || fail "installed $program --version said '$version'"
    gzip -t "$usr/share/man/man1/$program.1.gz" || fail "no manual page for $program"
done
for file in share/applications/zrvdesk.desktop share/applications/zrv1200-party.desktop \
    share/applications/zrv1200-party-plugin.desktop share/applications/zrv1200-party-sync.desktop \
    share/icons/hicolor/scalable/apps/zrv1200.svg share/doc/zrv1200/copyright \
    share/doc/zrv1200/README.md share/doc/zrv1200/docs/dmx-patch.md \
    share/doc/zrv1200/examples/rgb-pars.patch share/doc/zrv1200/examples/dimmer-pack.patch \
    share/doc/zrv1200/docs/osc.md share/doc/zrv1200/examples/open-stage-control.json; do
    [ -f "$usr/$file" ] || fail "$file not installed"
done
# The installed documents point only at what is installed: every link a file of the tree, no
# word of the source tree's scripts and notes.
doc=$usr/share/doc/zrv1200
for page in "$doc/README.md" "$doc/docs/dmx-patch.md"; do
    while read -r target; do
        [ -e "$(dirname "$page")/$target" ] || fail "${page#"$doc"/} links $target, which is not installed"
    done < <(grep -o '](\([^)]*\))' "$page" | sed 's/^](\(.*\))$/\1/' | grep -v '^[a-z]*://')
    ! grep -nE 'run\.sh|test\.sh|bench/|CODE-MAP|scripts/' "$page" ||
        fail "${page#"$doc"/} names the source tree's files"
done
plugin=$(find "$usr/lib" -name vis_ketra.so)
[ -n "$plugin" ] || fail "the plug-in is not installed"

echo "# the installed desk on a virtual display, in audio mode 3"
start_private_display

trace=$work/trace
trace_has() { [ "$(lines "$trace")" -ge "$1" ]; }
window_id() { xdotool search --onlyvisible --name '^ZRV-1200 Lighting Desk$' 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_id)" ]; }
"$usr/bin/zrvdesk" --output "trace:$trace" >"$work/desk.out" 2>"$work/desk.err" &
desk=$!
pids+=("$desk")
wait_for "the desk's window" has_window
wid=$(window_id)
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
click 160 202                             # N: program 1
for _ in 1 2 3; do click 430 220; done    # AUDIO + to mode 3
wait_for "the desk's beat endpoint" "$usr/bin/zrvbeat" --count 0
before=$(lines "$trace")
"$usr/bin/zrvbeat" || fail "the installed zrvbeat reached no desk"
wait_for "a step on zrvbeat's beat" trace_has $((before + 1))

echo "# the installed vishost loads the installed plug-in, and its beats reach the desk"
before=$(lines "$trace")
"$usr/bin/vishost" --demo >"$work/host.out" 2>"$work/host.err" &
host=$!
pids+=("$host")
wait_for "vishost to run the plug-in" grep -q "Running Beat-Detect-Vis" "$work/host.err"
grep -qF "$plugin" /proc/"$host"/maps || fail "vishost did not load the installed plug-in"
wait_for "four steps on the demo's beats" trace_has $((before + 4))

kill -TERM "$host" "$desk"
wait "$host" || fail "vishost did not end cleanly: $(cat "$work/host.err")"
wait "$desk" || fail "zrvdesk did not end cleanly: $(cat "$work/desk.err")"
echo "# the party entries: closing either program ends both, and nothing is left behind"
child() { # the child of the launcher running the named program
    local pid
    for pid in $(pgrep -P "$1"); do
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$2" ] && { echo "$pid"; return 0; }
    done
    return 1
}
gone() { ! kill -0 "$1" 2>/dev/null; }
has_child() { child "$@" >/dev/null; }
said() { grep -q "$1" "$work/party.err"; }
party_entry() { # entry, the source it runs, what the source says once it runs, the one to close
    local line party desk source closed
    line=$(sed -n 's/^Exec=//p' "$usr/share/applications/$1")
    # The menu splits the Exec line into words; the installed programs come first.
    # shellcheck disable=SC2086
    PATH=$usr/bin:$PATH $line >"$work/party.out" 2>"$work/party.err" &
    party=$!
    pids+=("$party")
    wait_for "$1 to start the desk" has_child "$party" zrvdesk
    wait_for "$1 to start $2" has_child "$party" "$2"
    # Closed once both are up, as a user would, not while the source is still starting.
    wait_for "$2 to run" said "$3"
    desk=$(child "$party" zrvdesk)
    source=$(child "$party" "$2")
    [ "$4" = desk ] && closed=$desk || closed=$source
    kill -TERM "$closed"
    wait "$party" || fail "$1 ended with $?: $(cat "$work/party.err")"
    gone "$desk" || fail "$1 left the desk running"
    gone "$source" || fail "$1 left $2 running"
}
# No settings file: the party entry is the beat follower, the plug-in entry vishost.
export XDG_CONFIG_HOME=$work/config
party_entry zrv1200-party.desktop zrvfollow "^zrvfollow: Following" desk
party_entry zrv1200-party-plugin.desktop vishost "^vishost: Running" vishost
party_entry zrv1200-party-plugin.desktop vishost "^vishost: Running" desk

echo "# one settings edit: the party entry's desk drives its outputs on the followed beat"
# (zrvparty hands its [zrvparty] output to the desk, which starts following from [zrvdesk])
mkdir -p "$XDG_CONFIG_HOME/zrv1200"
party_trace=$work/party-trace
cat >"$XDG_CONFIG_HOME/zrv1200/settings" <<EOF2
# what a user writes once
[zrvdesk]
start follow
[zrvparty]
output trace:$party_trace
[zrvfollow]
demo
EOF2
"$usr/bin/zrvdesk" --print-settings | grep -q "^  start .*follow .*settings:3$" ||
    fail "zrvdesk --print-settings does not show the start of the settings"
line=$(sed -n 's/^Exec=//p' "$usr/share/applications/zrv1200-party.desktop")
# shellcheck disable=SC2086
PATH=$usr/bin:$PATH $line >"$work/party.out" 2>"$work/party.err" &
party=$!
pids+=("$party")
party_trace_has() { [ "$(lines "$party_trace")" -ge "$1" ]; }
wait_for "zrvfollow from the settings" has_child "$party" zrvfollow
# Program 1 in audio mode 3 steps on each beat of the demo zrvfollow plays.
wait_for "steps on the followed beat" party_trace_has 8
kill -TERM "$party"
wait "$party" || fail "the party from the settings ended with $?: $(cat "$work/party.err")"

echo "# a bad settings line is one sentence with its line"
printf '[zrvparty]\nsource vlc\n' >"$XDG_CONFIG_HOME/zrv1200/settings"
status=0
"$usr/bin/zrvparty" 2>"$work/party.err" || status=$?
[ "$status" = 2 ] || fail "a bad [zrvparty] line gave status $status"
grep -q "^zrvparty: Bad settings .*settings, line 2: --source is follow, sync or plugin" \
    "$work/party.err" || fail "a bad settings line was told as: $(cat "$work/party.err")"
rm "$XDG_CONFIG_HOME/zrv1200/settings"
echo "installed tree test: passed"
