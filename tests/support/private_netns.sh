# shellcheck shell=bash
# Sourced first by the tests that run Link peers or DNS-SD adverts, which multicast on every
# interface they find: run_in_private_netns "$@" re-runs the test inside a network namespace
# of its own (unshare -n) and brings up its loopback, so nothing reaches the machine's own
# interfaces. Where no namespace can be made (not root), the test is skipped (exit 77);
# CI runs as root and makes them.
run_in_private_netns() {
    if [ -z "${ZRV_TEST_NETNS:-}" ]; then
        if ! unshare -n true 2>/dev/null; then
            echo "SKIP: cannot make a network namespace here (needs root, as in CI)"
            exit 77
        fi
        exec unshare -n env ZRV_TEST_NETNS=1 "$0" "$@"
    fi
    ip link set lo up
}

# start_pc NAME N: one more "PC" on a switch with the others: a network namespace held open by
# a sleeper, whose only interface is a veth on the bridge zrvsw, address 10.77.0.N/24, its
# loopback left down. Put one Link peer in each: where a namespace has loopback and a second
# interface, Link hears the far peers on its loopback gateway too, may measure them from
# 127.0.0.1, which they cannot answer, and then never join their session.
# Uses the pids array and wait_for of private_session.sh. in_pc NAME COMMAND... runs a command
# there and waits for it; a program left running is started as nsenter -t "${pc_pid[NAME]}" -n
# PROGRAM &, so that $! is the program's own pid.
declare -A pc_pid=()
has_namespace_of_its_own() { [ "$(readlink "/proc/$1/ns/net")" != "$(readlink /proc/$$/ns/net)" ]; }
start_pc() {
    local name=$1 n=$2 pid
    if ! ip link show zrvsw >/dev/null 2>&1; then
        ip link add zrvsw type bridge mcast_snooping 0
        ip link set zrvsw up
    fi
    unshare -n sleep 600 &
    pid=$!
    pids+=("$pid")
    pc_pid[$name]=$pid
    wait_for "PC $name's namespace" has_namespace_of_its_own "$pid"
    ip link add "zrv$name" type veth peer name eth0 netns "$pid"
    ip link set "zrv$name" master zrvsw up
    in_pc "$name" ip addr add "10.77.0.$n/24" dev eth0
    in_pc "$name" ip link set eth0 up
}
in_pc() {
    local name=$1
    shift
    nsenter -t "${pc_pid[$name]}" -n "$@"
}
