// OSC message to port write: how long after a /zrv/beat leaves a sender on this machine the
// desk writes the step to its port, as its port trace stamps it.
//   osc_latency_bench --port OSC_PORT --trace FILE [--count N] [--interval-ms MS]
// zrvdesk must already run with --osc OSC_PORT --output trace:FILE (bench/osc.sh starts it).
// The desk is put on the beat first (/zrv/follow), so that every beat is exactly one write.
#include "MonotonicTime.h"
#include "OscCodec.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::int64_t nowUs() {
    return zrv::monotonicNow().time_since_epoch().count();
}

// Nearest-rank percentile, as bench/percentiles.awk computes it.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    auto rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(n));
    if (static_cast<double>(rank) < p / 100.0 * static_cast<double>(n))
        ++rank;
    return values[std::max<std::size_t>(rank, 1) - 1];
}

// The time stamps (µs) of the trace's lines.
std::vector<std::int64_t> traced(const std::string& path) {
    std::vector<std::int64_t> times;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        times.push_back(std::strtoll(line.c_str(), nullptr, 10));
    return times;
}

} // namespace

int main(int argc, char** argv) {
    int port = 0;
    int count = 1000;
    int intervalMs = 10;
    std::string trace;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--port")
            port = std::atoi(argv[i + 1]);
        else if (option == "--trace")
            trace = argv[i + 1];
        else if (option == "--count")
            count = std::atoi(argv[i + 1]);
        else if (option == "--interval-ms")
            intervalMs = std::atoi(argv[i + 1]);
    }
    if (port <= 0 || trace.empty() || count <= 0) {
        std::fprintf(stderr, "usage: osc_latency_bench --port OSC_PORT --trace FILE "
                             "[--count N] [--interval-ms MS]\n");
        return 2;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in desk{};
    desk.sin_family = AF_INET;
    desk.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    desk.sin_port = htons(static_cast<std::uint16_t>(port));
    const auto send = [&](const std::string& address) {
        const auto bytes = zrv::OscCodec::encode({address, {}});
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&desk),
                 sizeof desk);
    };

    send("/zrv/follow");
    std::this_thread::sleep_for(500ms);
    const std::size_t before = traced(trace).size();
    std::vector<std::int64_t> sent;
    sent.reserve(static_cast<std::size_t>(count));
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_until(next);
        next += std::chrono::milliseconds(intervalMs);
        sent.push_back(nowUs());
        send("/zrv/beat");
    }
    std::this_thread::sleep_for(500ms);
    const auto times = traced(trace);
    if (times.size() - before != sent.size()) {
        std::fprintf(stderr, "osc_latency_bench: %zu beats sent, %zu port writes traced\n",
                     sent.size(), times.size() - before);
        return 1;
    }
    std::vector<double> latencyMs;
    for (std::size_t i = 0; i < sent.size(); ++i)
        latencyMs.push_back(double(times[before + i] - sent[i]) / 1000.0);
    std::printf("osc_to_port_ms n=%zu median=%.3f p95=%.3f p99=%.3f max=%.3f\n", latencyMs.size(),
                percentile(latencyMs, 50), percentile(latencyMs, 95), percentile(latencyMs, 99),
                *std::max_element(latencyMs.begin(), latencyMs.end()));
    ::close(fd);
    return 0;
}
