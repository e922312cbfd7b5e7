#include "ThreadedStepTimer.h"

#include "ShortSlice.h"

#include <QMetaObject>

#include <algorithm>
#include <unistd.h>

namespace zrv {

ThreadedStepTimer::ThreadedStepTimer(Millis interval, std::function<void()> onTimer)
    : Timer(interval), onTimer_(std::move(onTimer)), alarm_([this] { deadlineReached(); }) {
    // The tick runs on this thread: it must get the processor as soon as it is handed over,
    // also on a busy machine.
    requestShortSlice();
    requestHighPriority(::gettid());
}

ThreadedStepTimer::~ThreadedStepTimer() {
    alarm_.cancel();
    // Ticks still queued for receiver_ are dropped with it.
}

void ThreadedStepTimer::armFrom(MonoTime from) {
    const std::lock_guard lock(mutex_);
    deadline_ = from + interval();
    ++generation_;
    alarm_.wakeAt(*deadline_);
}

void ThreadedStepTimer::disarm() {
    const std::lock_guard lock(mutex_);
    deadline_.reset();
    ++generation_;
    alarm_.cancel();
}

void ThreadedStepTimer::deadlineReached() {
    std::uint64_t generation = 0;
    MonoTime due{};
    {
        const std::lock_guard lock(mutex_);
        // Re-armed for a later deadline just as the old one fell due: the alarm wakes again.
        if (!deadline_ || monotonicNow() < *deadline_)
            return;
        due = *deadline_;
        generation = generation_;
        deadline_.reset();
    }
    QMetaObject::invokeMethod(
        &receiver_, [this, generation, due] { fire(generation, due); }, Qt::QueuedConnection);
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
