#pragma once

#include "MonotonicTime.h"

#include <functional>
#include <memory>

namespace zrv {

// A periodic timer as the logic classes see it. The rules they rely on live here once:
// - enabling a disabled timer starts a fresh full period;
// - enabling an enabled timer, or setting the interval it already has, changes nothing;
// - setting another interval on an enabled timer restarts the period from now;
// - no tick runs while the timer is disabled, not even one that had already fallen due.
// Implementations only arm and disarm their clock.
class Timer {
public:
    virtual ~Timer() = default;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }
    void setInterval(Millis interval);
    Millis interval() const { return interval_; }

protected:
    explicit Timer(Millis interval);

    // Start a full interval from now, dropping any tick of the old period.
    virtual void restartPeriod() = 0;
    // Stop; a tick that had already fallen due must not run.
    virtual void disarm() = 0;

private:
    Millis interval_;
    bool enabled_ = false;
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
    virtual std::unique_ptr<Timer> createTimer(TimerKind kind, Millis interval,
                                               std::function<void()> onTimer) = 0;
};

} // namespace zrv
