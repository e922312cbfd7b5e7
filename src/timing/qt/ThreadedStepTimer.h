#pragma once

#include "RealtimeKit.h"
#include "Timer.h"

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <thread>

namespace zrv {

// The chase timer. A thread of its own waits out each interval to the microsecond and
// then hands the tick to the thread that created the timer; the next interval starts
// when the tick has returned, so the period is the interval plus the tick's own time.
// The waiting thread touches nothing but its deadline.
class ThreadedStepTimer final : public Timer {
public:
    ThreadedStepTimer(Millis interval, std::function<void()> onTimer);
    ~ThreadedStepTimer() override;

    // How the waiting thread is scheduled, decided when the timer was made.
    const SchedulingGrant& scheduling() const { return scheduling_; }

private:
    void restartPeriod() override { armFrom(monotonicNow()); }
    void disarm() override;
    void armFrom(MonoTime from);
    void wait(std::promise<pid_t>& started, std::future<bool>& realtime);
    void fire(std::uint64_t generation, MonoTime due);

    // Owner-thread state.
    std::function<void()> onTimer_;
    QObject receiver_; // ticks are delivered through its thread's event loop
    SchedulingGrant scheduling_;

    // Shared with the waiting thread.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<MonoTime> deadline_;
    std::uint64_t generation_ = 0;
    bool quit_ = false;
    std::thread waiter_;
};

} // namespace zrv
