#pragma once

#include "PreciseAlarm.h"
#include "RealtimeKit.h"
#include "Timer.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace zrv {

// The chase timer. A precise alarm's thread waits out each interval to the microsecond and
// then hands the tick to the thread that created the timer; the next interval starts when
// the tick has returned, so the period is the interval plus the tick's own time. The alarm's
// thread touches nothing but the deadline. Owner's thread only.
class ThreadedStepTimer final : public Timer {
public:
    ThreadedStepTimer(Millis interval, std::function<void()> onTimer);
    ~ThreadedStepTimer() override;

    // How the waiting thread is scheduled, decided when the timer was made.
    const SchedulingGrant& scheduling() const { return alarm_.scheduling(); }

private:
    void restartPeriod() override { armFrom(monotonicNow()); }
    void disarm() override;
    void armFrom(MonoTime from);
    void deadlineReached(); // on the alarm's thread
    void fire(std::uint64_t generation, MonoTime due);

    // Owner-thread state.
    std::function<void()> onTimer_;
    QObject receiver_; // ticks are delivered through its thread's event loop

    // Shared with the alarm's thread.
    std::mutex mutex_;
    std::optional<MonoTime> deadline_;
    std::uint64_t generation_ = 0;
    // Last, so its thread has ended before the rest goes.
    PreciseAlarm alarm_;
};

} // namespace zrv
