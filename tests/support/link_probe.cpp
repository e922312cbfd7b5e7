// A Link peer for the tests: joins the session, waits for another peer (PEERS of them, 1
// unless given), sets the session's tempo to BPM if given, then prints each whole beat of the
// shared timeline for SECONDS seconds as "<beat> <CLOCK_MONOTONIC us> <bpm>".
// Usage: link_probe SECONDS [BPM [PEERS]]
// Link multicasts on every interface: the probe runs only inside a network namespace of the
// test's own (unshare -n, lo up; tests/support/private_netns.sh) and refuses to run in the
// machine's own one.

#include <ableton/Link.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace {
long long micros(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return (long long)now.tv_sec * 1'000'000 + now.tv_nsec / 1000;
}
} // namespace

namespace {
// Whether we may be in the machine's own network namespace: pid 1's, or, where pid 1's cannot
// be read, any namespace not marked by the test helper that made one (fail closed).
bool maybeInMachinesNamespace() {
    char ours[64] = {}, machines[64] = {};
    const ssize_t a = ::readlink("/proc/self/ns/net", ours, sizeof ours - 1);
    const ssize_t b = ::readlink("/proc/1/ns/net", machines, sizeof machines - 1);
    if (a <= 0 || b <= 0)
        return std::getenv("ZRV_TEST_NETNS") == nullptr;
    return std::string_view(ours, std::size_t(a)) == std::string_view(machines, std::size_t(b));
}
} // namespace

int main(int argc, char* argv[]) {
    if (maybeInMachinesNamespace()) {
        std::fprintf(stderr, "link_probe: run me inside a network namespace of my own "
                             "(unshare -n), not on the machine's interfaces\n");
        return 2;
    }
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const double bpm = argc > 2 ? std::atof(argv[2]) : 0.0;
    const std::size_t peers = argc > 3 ? std::size_t(std::atoi(argv[3])) : 1;
    ableton::Link link(120.0);
    link.enable(true);
    const auto start = std::chrono::steady_clock::now();
    // Each change in the peers seen while waiting goes to stderr, for a test that fails.
    std::size_t seen = 0;
    while (link.numPeers() < peers) {
        const auto waited = std::chrono::steady_clock::now() - start;
        if (link.numPeers() != seen) {
            seen = link.numPeers();
            std::fprintf(stderr, "link_probe: %zu peers after %.1f s\n", seen,
                         std::chrono::duration<double>(waited).count());
        }
        if (waited > std::chrono::seconds(40))
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (bpm > 0) {
        auto state = link.captureAppSessionState();
        state.setTempo(bpm, link.clock().micros());
        link.commitAppSessionState(state);
    }
    std::printf("peers %zu\n", link.numPeers());
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long long printed = -1;
    while (std::chrono::steady_clock::now() < end) {
        const long long before = micros(CLOCK_MONOTONIC);
        const long long raw = micros(CLOCK_MONOTONIC_RAW);
        const long long offset = (before + micros(CLOCK_MONOTONIC)) / 2 - raw;
        const auto state = link.captureAppSessionState();
        const double beat = state.beatAtTime(std::chrono::microseconds(raw), 4);
        // The whole beat just ahead, once it is within 20 ms: its moment is then final.
        const auto next = (long long)std::ceil(beat);
        const long long due = state.timeAtBeat(double(next), 4).count() + offset;
        if (next != printed && due - before < 20'000) {
            std::printf("%lld %lld %.3f\n", next, due, state.tempo());
            std::fflush(stdout);
            printed = next;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
}
