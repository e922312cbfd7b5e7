#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace zrv::test {

// Looks at done() every `every` until it holds or `timeout` has passed, for what another
// process or thread brings about in its own time. A safety net, not a measurement: the
// timeouts are generous. Returns done().
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                      std::chrono::milliseconds every = std::chrono::milliseconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(every);
    }
    return true;
}

} // namespace zrv::test
