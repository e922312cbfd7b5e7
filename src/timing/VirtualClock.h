#pragma once

#include "MessageLoop.h"
#include "MonotonicTime.h"
#include "Scheduler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zrv {

// A clock that moves only when told to, in microseconds from zero. Timers and alarms made
// by it and events posted to it fire in time order as the clock is advanced; events that
// fall due at the same moment fire in the order they were scheduled.
class VirtualClock final : public Scheduler, public MessageLoop {
public:
    VirtualClock();
    ~VirtualClock() override;
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    MonoTime now() const override { return now_; }
    // The time since the clock started.
    Micros elapsed() const { return now_.time_since_epoch(); }

    // Fires everything due up to and including now + the given time.
    void advance(Micros time);

    // Runs action once, delay from now, like a message arriving from outside.
    void post(Micros delay, std::function<void()> action);

    // Lets time pass inside a handler, as real work does: the clock moves on at once, and
    // whatever fell due meanwhile fires late, once the handler has returned.
    void spend(Micros time) { now_ += time; }

    // How long each tick of a Step timer takes; the clock moves on by this much
    // after the tick's handler returns and before the next period starts.
    void setStepTickDuration(Micros time) { stepTickDuration_ = time; }

    std::unique_ptr<Timer> createTimer(TimerKind kind, Millis interval,
                                       std::function<void()> onTimer) override;
    std::unique_ptr<Alarm> createAlarm(std::function<void()> onWake) override;

    // Lets one millisecond pass.
    void handlePendingMessages() override;

private:
    class VirtualTimer;
    class VirtualAlarm;
    struct Posted {
        MonoTime due;
        std::uint64_t order;
        std::function<void()> action;
        const VirtualAlarm* alarm; // the alarm it wakes, if any
    };

    std::uint64_t nextOrder() { return order_++; }
    void unregister(VirtualTimer* timer);
    void postAt(MonoTime due, const VirtualAlarm* alarm, std::function<void()> action);
    void dropPosted(const VirtualAlarm* alarm);

    MonoTime now_{};
    Micros stepTickDuration_{0};
    std::uint64_t order_ = 0;
    std::vector<VirtualTimer*> timers_;
    std::vector<Posted> posted_;
};

} // namespace zrv
