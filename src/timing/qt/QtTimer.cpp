#include "QtTimer.h"

#include <utility>

namespace zrv {

QtTimer::QtTimer(TimerKind kind, int intervalMs, std::function<void()> onTimer)
    : Timer(intervalMs), kind_(kind), onTimer_(std::move(onTimer)) {
    // Qt's default coarse timers may fire up to 5% early or late to batch wake-ups; the
    // window timers' intervals (and the detector's dead time) must hold to the millisecond.
    timer_.setTimerType(Qt::PreciseTimer);
    if (kind_ == TimerKind::Step)
        timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
}

void QtTimer::restartPeriod() {
    ++generation_;
    timer_.start(interval());
}

void QtTimer::disarm() {
    ++generation_;
    timer_.stop();
}

void QtTimer::fire() {
    // A timeout already queued when the timer was stopped must not run.
    if (!enabled())
        return;
    const std::uint64_t generation = ++generation_;
    onTimer_();
    // The handler may have stopped the timer or restarted its period itself.
    if (kind_ == TimerKind::Step && enabled() && generation == generation_)
        restartPeriod();
}

} // namespace zrv
