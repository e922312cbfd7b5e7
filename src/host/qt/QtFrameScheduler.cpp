#include "QtFrameScheduler.h"

#include <algorithm>
#include <chrono>

namespace zrv {

QtFrameScheduler::QtFrameScheduler() {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (onWake_)
            onWake_();
    });
}

std::int64_t QtFrameScheduler::nowUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void QtFrameScheduler::wakeAt(std::int64_t dueUs, std::function<void()> onWake) {
    onWake_ = std::move(onWake);
    // Round up: waking a little late keeps the grid, waking early would shorten a period.
    const std::int64_t waitUs = std::max<std::int64_t>(0, dueUs - nowUs());
    timer_.start(static_cast<int>((waitUs + 999) / 1000));
}

} // namespace zrv
