#include "QtAlarm.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace zrv {

QtAlarm::QtAlarm(std::function<void()> onWake) : onWake_(std::move(onWake)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { onWake_(); });
}

void QtAlarm::wakeAt(MonoTime due) {
    // Round up: waking a little late keeps the grid, waking early would shorten a period.
    const Micros wait = std::max(Micros::zero(), due - monotonicNow());
    timer_.start(std::chrono::ceil<Millis>(wait));
}

} // namespace zrv
