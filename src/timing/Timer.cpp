#include "Timer.h"

#include <cassert>

namespace zrv {

Timer::Timer(int intervalMs) : intervalMs_(intervalMs) {
    assert(intervalMs > 0);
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

void Timer::setInterval(int intervalMs) {
    assert(intervalMs > 0);
    if (intervalMs == intervalMs_)
        return;
    intervalMs_ = intervalMs;
    if (enabled_)
        restartPeriod();
}

} // namespace zrv
