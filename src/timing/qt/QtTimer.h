#pragma once

#include "Timer.h"

#include <QTimer>

#include <functional>

namespace zrv {

// A window Timer on a periodic QTimer of the owning thread's event loop: ticks on the
// interval's grid, precise (never early, late only by the wake-up). The chase's step
// timer is ThreadedStepTimer.
class QtTimer final : public Timer {
public:
    QtTimer(Millis interval, std::function<void()> onTimer);

private:
    void restartPeriod() override;
    void disarm() override;
    void fire();

    std::function<void()> onTimer_;
    QTimer timer_;
};

} // namespace zrv
