#pragma once

#include <chrono>
#include <functional>

namespace zrv::test {

// Handles this thread's events until done() holds; gives up after a generous while, for a
// peer that answers in its own time (a bus signal, another process). Returns done().
bool processEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace zrv::test
