#pragma once

#include "Timer.h"

#include <QTimer>

#include <cstdint>
#include <functional>

namespace zrv {

// A Timer on a QTimer of the owning thread's event loop.
// Step: single-shot and re-armed after the tick returns (period = interval + tick time).
// Window: an ordinary periodic QTimer. Both precise: never early, late only by the wake-up.
class QtTimer final : public Timer {
public:
    QtTimer(TimerKind kind, int intervalMs, std::function<void()> onTimer);

private:
    void restartPeriod() override;
    void disarm() override;
    void fire();

    const TimerKind kind_;
    std::uint64_t generation_ = 0;
    std::function<void()> onTimer_;
    QTimer timer_;
};

} // namespace zrv
