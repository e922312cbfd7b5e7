#include "ThreadedStepTimer.h"

#include <ShortSlice.h>

#include <QMetaObject>

#include <algorithm>
#include <future>
#include <sys/prctl.h>
#include <unistd.h>

namespace zrv {

ThreadedStepTimer::ThreadedStepTimer(Millis interval, std::function<void()> onTimer)
    : Timer(interval), onTimer_(std::move(onTimer)) {
    // The tick runs on this thread: it must get the processor as soon as it is handed over.
    requestShortSlice();
    // Real-time scheduling for the waiting thread is asked for here, on the thread with Qt's
    // event loop, which the bus connection needs; the waiting thread only says who it is.
    std::promise<pid_t> started;
    std::promise<bool> granted;
    waiter_ = std::thread(
        [this, &started, realtime = granted.get_future()]() mutable { wait(started, realtime); });
    scheduling_ = requestRealtime(started.get_future().get());
    granted.set_value(scheduling_.realtime);
}

ThreadedStepTimer::~ThreadedStepTimer() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    waiter_.join();
    // Ticks still queued for receiver_ are dropped with it.
}

void ThreadedStepTimer::armFrom(MonoTime from) {
    {
        const std::lock_guard lock(mutex_);
        deadline_ = from + interval();
        ++generation_;
    }
    wake_.notify_one();
}

void ThreadedStepTimer::disarm() {
    {
        const std::lock_guard lock(mutex_);
        deadline_.reset();
        ++generation_;
    }
    wake_.notify_one();
}

void ThreadedStepTimer::wait(std::promise<pid_t>& started, std::future<bool>& realtime) {
    // The default 50 us of timer slack would show in every step.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // A busy core delays an ordinary thread's wake-up by milliseconds; a real-time one runs
    // at once.
    started.set_value(::gettid());
    if (!realtime.get())
        requestShortSlice();
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || deadline_.has_value(); });
        if (quit_)
            return;
        const MonoTime due = *deadline_;
        const std::uint64_t generation = generation_;
        if (wake_.wait_until(lock, due, [&] { return quit_ || generation_ != generation; }))
            continue; // quit, re-armed or disarmed while waiting
        deadline_.reset();
        QMetaObject::invokeMethod(
            &receiver_, [this, generation, due] { fire(generation, due); }, Qt::QueuedConnection);
    }
}

void ThreadedStepTimer::fire(std::uint64_t generation, MonoTime due) {
    const MonoTime start = monotonicNow();
    {
        // Disabled, or re-armed, after this tick fell due: it must not run.
        const std::lock_guard lock(mutex_);
        if (!enabled() || generation != generation_)
            return;
    }
    onTimer_();
    bool restart = false;
    {
        const std::lock_guard lock(mutex_);
        // A handler that stopped the timer or restarted its period has had its way.
        restart = enabled() && generation == generation_;
    }
    if (!restart)
        return;
    // The wake-up and the hand-over to this thread are not part of the tick; taking their
    // delay off the next interval keeps the period at interval + tick time.
    const Micros late = std::clamp(start - due, Micros::zero(), Micros(interval()) / 2);
    armFrom(monotonicNow() - late);
}

} // namespace zrv
