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
