#pragma once

#include <cstdint>
#include <functional>

namespace zrv {

// A monotonic clock in microseconds with one pending wake-up, as the frame pacer sees it.
class FrameScheduler {
public:
    virtual ~FrameScheduler() = default;
    virtual std::int64_t nowUs() const = 0;
    // Replaces any pending wake-up; a time already passed wakes as soon as possible.
    virtual void wakeAt(std::int64_t dueUs, std::function<void()> onWake) = 0;
    virtual void cancel() = 0;
};

} // namespace zrv
