#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zrv::test {

// A second OLA client that registers for one universe and keeps every frame olad sends it,
// with the CLOCK_MONOTONIC microsecond it arrived, on a thread of its own.
class UniverseWatcher {
public:
    struct Frame {
        std::int64_t atUs;
        std::vector<std::uint8_t> slots;

        // The eight light channels from firstChannel on, lit (255) as set bits.
        std::uint8_t pattern(unsigned firstChannel = 1) const;
        bool dark() const;
    };

    UniverseWatcher(std::uint16_t rpcPort, unsigned universe);
    ~UniverseWatcher();
    UniverseWatcher(const UniverseWatcher&) = delete;
    UniverseWatcher& operator=(const UniverseWatcher&) = delete;

    // Registered with olad and listening.
    bool ready() const {
        const std::lock_guard lock(mutex_);
        return ready_;
    }

    // The universe's present slots as olad holds them, asked afresh; nothing if olad does not
    // answer or has no such universe.
    std::optional<std::vector<std::uint8_t>> current() const;

    std::vector<Frame> frames() const;
    std::size_t count() const;
    // The frame at index in order of arrival, if it has come.
    std::optional<Frame> frame(std::size_t index) const;
    // Waits (bounded) until the frames seen so far satisfy the condition.
    bool waitUntil(const std::function<bool(const std::vector<Frame>&)>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    class Client;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Frame> frames_;
    bool ready_ = false;
    std::unique_ptr<Client> client_;
    std::thread thread_;
};

} // namespace zrv::test
