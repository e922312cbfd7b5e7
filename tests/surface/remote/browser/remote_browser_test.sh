#!/usr/bin/env bash
# The web remote in headless Chromium against a real zrvdesk --remote on 127.0.0.1, its
# window on a virtual display (remote_browser.mjs says what is checked). Installs Chromium
# (Debian's) when it can and playwright-core (npm) into NODE_DIR; skips only when there is no
# Chromium to be had. Screenshots of the phone and tablet layouts go to OUT.
#   remote_browser_test.sh ZRVDESK NODE_DIR OUT
set -euo pipefail
zrvdesk=$1
node_dir=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=SCRIPTDIR/../../../support/private_session.sh
source "$(dirname "$0")/../../../support/private_session.sh"
# shellcheck source=SCRIPTDIR/../../../support/shell_assert.sh
source "$(dirname "$0")/../../../support/shell_assert.sh"

if [ ! -x /usr/bin/chromium ] && [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends chromium \
        >"$work/apt.log" 2>&1 || true
fi
if [ ! -x /usr/bin/chromium ]; then
    echo "SKIP: Debian's chromium is not installed and cannot be installed here" \
        "(scripts/install-deps.sh --test installs it)."
    exit 77
fi
playwright=$node_dir/node_modules/playwright-core/index.mjs
if [ ! -f "$playwright" ]; then
    mkdir -p "$node_dir"
    npm install --prefix "$node_dir" --no-save --no-audit --no-fund --no-package-lock \
        playwright-core@1.66.1 >"$work/npm.log" 2>&1 || fail "npm could not install playwright-core: $(tail -n 3 "$work/npm.log")"
fi

start_private_display
export XDG_CONFIG_HOME=$work/config
trace=$work/trace
port=$(((RANDOM % 20000) + 30000))
while ss -ltn | grep -q ":$port "; do port=$((port + 1)); done
"$zrvdesk" --output "trace:$trace" --remote "127.0.0.1:$port" >"$work/desk.out" 2>"$work/desk.err" &
desk=$!
pids+=("$desk")
wait_for "the remote's address" grep -q "the remote is at " "$work/desk.err"
wait_for "the desk's window" has_desk_window
url=$(sed -n 's/.*the remote is at \(http[^ ]*\) .*/\1/p' "$work/desk.err")
code=$(cat "$XDG_CONFIG_HOME/zrv1200/remote-code")
[ "$url" = "http://127.0.0.1:$port/?code=$code" ] || fail "the desk printed $url, not its address with its code"
[ "$(stat -c %a "$XDG_CONFIG_HOME/zrv1200/remote-code")" = 600 ] || fail "the code's file is not 0600"
[ "$(stat -c %a "$XDG_CONFIG_HOME/zrv1200")" = 700 ] || fail "the code's directory is not 0700"

mkdir -p "$out"
DESK_URL=$url TRACE=$trace WID=$(desk_window) OUT=$out PLAYWRIGHT=$playwright \
    node "$here/remote_browser.mjs" || fail "the browser test failed"

kill -0 "$desk" 2>/dev/null || fail "the desk did not survive the refusals"
refusals=$(grep -c "The remote refused" "$work/desk.err" || true)
if [ "$refusals" -lt 1 ] || [ "$refusals" -gt 3 ]; then
    fail "the desk told $refusals refusals, not one sentence for the client"
fi

# Qt's WebSocket notes a socket cut off with frames still unread, once per socket.
others=$(grep -v -e "the remote is at " -e "The remote refused" \
    -e "QIODevice::peek (QTcpSocket): device not open" "$work/desk.err" || true)
[ -z "$others" ] || fail "the desk said more than its refusals: $others"

echo "# the invite on the window's context menu"
wid=$(desk_window)
xdotool mousemove --window "$wid" 300 250 click 3
sleep 0.3
xdotool key Up Return
invite() { xdotool search --onlyvisible --name '^ZRV-1200 remote$' 2>/dev/null | head -n 1; }
has_invite() { [ -n "$(invite)" ]; }
wait_for "the remote's window with the QR code" has_invite

echo "# a second start keeps the code"
kill -TERM "$desk"
wait "$desk" || fail "the desk did not end cleanly"
"$zrvdesk" --output none --remote "127.0.0.1:$port" >"$work/desk2.out" 2>"$work/desk2.err" &
pids+=($!)
wait_for "the second desk's address" grep -q "the remote is at " "$work/desk2.err"
grep -q "?code=$code " "$work/desk2.err" || fail "a second start made a new code"
echo "ok; screenshots in $out"
