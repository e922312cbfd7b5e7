#include "Timer.h"

#include <cassert>

namespace zrv {

Timer::Timer(Millis interval) : interval_(interval) {
    assert(interval > Millis::zero());
}

void Timer::setEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (enabled_)
        restartPeriod();
    else
        disarm();
}

void Timer::setInterval(Millis interval) {
    assert(interval > Millis::zero());
    if (interval == interval_)
        return;
    interval_ = interval;
    if (enabled_)
        restartPeriod();
}

} // namespace zrv
