#include "QtTimer.h"

#include <cassert>
#include <utility>

namespace zrv {

QtTimer::QtTimer(TimerKind kind, int intervalMs, std::function<void()> onTimer)
    : kind_(kind), intervalMs_(intervalMs), onTimer_(std::move(onTimer)) {
    assert(intervalMs > 0);
    if (kind_ == TimerKind::Step) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
    }
    QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
}

void QtTimer::setEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (enabled_) {
        restartPeriod();
    } else {
        ++generation_;
        timer_.stop();
    }
}

void QtTimer::setInterval(int intervalMs) {
    assert(intervalMs > 0);
    if (intervalMs == intervalMs_)
        return;
    intervalMs_ = intervalMs;
    if (enabled_)
        restartPeriod();
}

void QtTimer::restartPeriod() {
    ++generation_;
    timer_.start(intervalMs_);
}

void QtTimer::fire() {
    // A timeout already queued when the timer was stopped must not run.
    if (!enabled_)
        return;
    const std::uint64_t generation = ++generation_;
    onTimer_();
    // The handler may have stopped the timer or restarted its period itself.
    if (kind_ == TimerKind::Step && enabled_ && generation == generation_)
        restartPeriod();
}

} // namespace zrv
