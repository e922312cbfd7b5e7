#include "QtTimer.h"

#include <utility>

namespace zrv {

QtTimer::QtTimer(Millis interval, std::function<void()> onTimer)
    : Timer(interval), onTimer_(std::move(onTimer)) {
    // Qt's default coarse timers may fire up to 5% early or late to batch wake-ups; the
    // window timers' intervals (and the detector's dead time) must hold to the millisecond.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
}

void QtTimer::restartPeriod() {
    timer_.start(interval());
}

void QtTimer::disarm() {
    timer_.stop();
}

void QtTimer::fire() {
    // A timeout already queued when the timer was stopped must not run.
    if (enabled())
        onTimer_();
}

} // namespace zrv
