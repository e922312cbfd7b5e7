#pragma once

#include <functional>
#include <memory>

namespace zrv {

// A periodic timer as the logic classes see it. Implementations guarantee:
// - enabling a disabled timer starts a fresh full period;
// - enabling an enabled timer, or setting the interval it already has, changes nothing;
// - setting another interval on an enabled timer restarts the period from now;
// - no tick runs while the timer is disabled, not even one that had already fallen due.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
    virtual void setInterval(int intervalMs) = 0;
    virtual int interval() const = 0;
};

enum class TimerKind {
    // The chase timer: the next period starts only after the tick has returned,
    // so the step period is the interval plus the tick's own time.
    Step,
    // An ordinary window timer: ticks on a fixed grid of the interval.
    Window,
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    // The timer starts disabled. onTimer runs on the thread that owns the logic.
    virtual std::unique_ptr<Timer> createTimer(TimerKind kind, int intervalMs,
                                               std::function<void()> onTimer) = 0;
};

} // namespace zrv
