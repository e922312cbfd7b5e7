#pragma once

#include "MessageLoop.h"
#include "Timer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zrv {

// A clock that moves only when told to, in microseconds. Timers made by it and
// events posted to it fire in time order as the clock is advanced; events that
// fall due at the same moment fire in the order they were scheduled.
class VirtualClock final : public TimerFactory, public MessageLoop {
public:
    VirtualClock();
    ~VirtualClock() override;
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    std::int64_t nowUs() const { return nowUs_; }

    // Fires everything due up to and including now + the given time.
    void advanceUs(std::int64_t us);
    void advanceMs(std::int64_t ms) { advanceUs(ms * 1000); }

    // Runs action once, delayUs from now, like a message arriving from outside.
    void post(std::int64_t delayUs, std::function<void()> action);

    // How long each tick of a Step timer takes; the clock moves on by this much
    // after the tick's handler returns and before the next period starts.
    void setStepTickDurationUs(std::int64_t us) { stepTickDurationUs_ = us; }

    std::unique_ptr<Timer> createTimer(TimerKind kind, int intervalMs,
                                       std::function<void()> onTimer) override;

    std::uint32_t tickCountMs() const override;
    // Lets one millisecond pass.
    void handlePendingMessages() override;

private:
    class VirtualTimer;
    struct Posted {
        std::int64_t dueUs;
        std::uint64_t order;
        std::function<void()> action;
    };

    std::uint64_t nextOrder() { return order_++; }
    void unregister(VirtualTimer* timer);

    std::int64_t nowUs_ = 0;
    std::int64_t stepTickDurationUs_ = 0;
    std::uint64_t order_ = 0;
    std::vector<VirtualTimer*> timers_;
    std::vector<Posted> posted_;
};

} // namespace zrv
