#!/usr/bin/env bash
# Runs a command where RealtimeKit can grant real-time scheduling, as on a desktop.
# When a system bus already answers it is used as it is. Otherwise, and only as root (the
# daemons drop their privileges themselves), a private system bus with polkit and rtkit is
# started for the command and stopped afterwards; without root the command runs as it is
# and the programs take their fallback.
set -euo pipefail

if dbus-send --system --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.GetId >/dev/null 2>&1 || [ "$(id -u)" -ne 0 ] ||
    [ ! -x /usr/libexec/rtkit-daemon ]; then
    exec "$@"
fi

dir=$(mktemp -d /tmp/zrv-rtkit-XXXXXX)
chmod 755 "$dir"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT

cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$dir/bus.conf" --nofork 2>/dev/null &
pids+=($!)
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$dir/system_bus_socket
for _ in $(seq 50); do [ -S "$dir/system_bus_socket" ] && break; sleep 0.1; done
if [ -x /usr/lib/polkit-1/polkitd ]; then
    /usr/lib/polkit-1/polkitd --no-debug >/dev/null 2>&1 &
    pids+=($!)
fi
# rtkit limits its own file size to 0: its messages must not go to a file.
/usr/libexec/rtkit-daemon 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do
    dbus-send --system --print-reply --dest=org.freedesktop.RealtimeKit1 \
        /org/freedesktop/RealtimeKit1 org.freedesktop.DBus.Properties.Get \
        string:org.freedesktop.RealtimeKit1 string:MaxRealtimePriority >/dev/null 2>&1 && break
    sleep 0.1
done

# No exec: the EXIT trap must stop the daemons.
"$@"
