// Step to DMX frame: how long after the desk's port write a second OLA client on the same
// universe sees the frame, and what the write itself costs the step.
//   ola_latency_bench --port RPC_PORT [--count N] [--interval-ms MS] [--patch FILE]
// olad must already run on RPC_PORT (bench/ola.sh starts a private one). Without --patch the
// eight channels are slots 1-8 of universe 1 (ola:1); with it, the watched universe is the
// patch's last, whose frame goes out after all the others of the step.
#include "MonotonicTime.h"
#include "OlaOutput.h"
#include "PatchFile.h"
#include "UniverseWatcher.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::int64_t nowUs() {
    return zrv::monotonicNow().time_since_epoch().count();
}

// Nearest-rank percentile, as bench/percentiles.awk computes it.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    auto rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(n));
    if (static_cast<double>(rank) < p / 100.0 * static_cast<double>(n)) {
        ++rank;
    }
    return values[std::max<std::size_t>(rank, 1) - 1];
}

void print(const char* name, const std::vector<double>& values) {
    std::printf("%s n=%zu median=%.3f p95=%.3f p99=%.3f max=%.3f\n", name, values.size(),
                percentile(values, 50), percentile(values, 95), percentile(values, 99),
                *std::max_element(values.begin(), values.end()));
}

} // namespace

int main(int argc, char** argv) {
    unsigned port = 0;
    int count = 1000;
    int intervalMs = 5;
    std::string patchFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (option == "--patch") {
            patchFile = argv[i + 1];
        }
        if (option == "--port") {
            port = static_cast<unsigned>(value);
        } else if (option == "--count") {
            count = value;
        } else if (option == "--interval-ms") {
            intervalMs = value;
        }
    }
    if (port == 0 || port > 65535 || count < 1 || intervalMs < 1) {
        std::cerr << "usage: ola_latency_bench --port RPC_PORT [--count N] [--interval-ms MS] "
                     "[--patch FILE]\n";
        return 2;
    }
    zrv::DmxPatch patch = zrv::DmxPatch::plain(1, 1);
    if (!patchFile.empty()) {
        auto read = zrv::PatchFile::read(patchFile);
        if (!read.patch) {
            std::cerr << "ola_latency_bench: " << read.error << "\n";
            return 2;
        }
        patch = std::move(*read.patch);
    }
    const auto rpcPort = static_cast<std::uint16_t>(port);
    zrv::test::UniverseWatcher watcher(rpcPort, patch.universes().back());
    if (!watcher.ready()) {
        std::cerr << "ola_latency_bench: no olad answers on port " << port << ".\n";
        return 1;
    }
    zrv::OlaOutput output(std::move(patch), rpcPort,
                          [](const std::string& sentence) { std::cerr << sentence << "\n"; });

    std::vector<double> latencyMs;
    std::vector<double> writeUs;
    std::size_t seen = 0;
    auto next = zrv::monotonicNow();
    // One warm-up write that is not counted: the sender connects meanwhile.
    for (int i = -1; i < count; ++i) {
        const auto pattern = static_cast<std::uint8_t>(i % 2 == 0 ? 0x55 : 0xaa);
        const std::int64_t before = nowUs();
        output.PortOut(zrv::kLightPort, pattern);
        const std::int64_t after = nowUs();
        const bool arrived = watcher.waitUntil(
            [&](const auto& frames) { return frames.size() > seen; }, std::chrono::seconds(5));
        if (!arrived) {
            std::cerr << "ola_latency_bench: a frame did not arrive within 5 s.\n";
            return 1;
        }
        const auto frame = watcher.frame(seen);
        seen = watcher.count();
        if (i >= 0) {
            latencyMs.push_back(static_cast<double>(frame->atUs - before) / 1000.0);
            writeUs.push_back(static_cast<double>(after - before));
        }
        next += std::chrono::milliseconds(intervalMs);
        std::this_thread::sleep_until(next);
    }
    print("step_to_frame_ms", latencyMs);
    print("port_write_us", writeUs);
    return 0;
}
