#pragma once

#include "Timer.h"

#include <QTimer>

#include <cstdint>
#include <functional>

namespace zrv {

// A Timer on a QTimer of the owning thread's event loop.
// Step: single-shot and re-armed after the tick returns (period = interval + tick time).
// Window: an ordinary periodic QTimer.
class QtTimer final : public Timer {
public:
    QtTimer(TimerKind kind, int intervalMs, std::function<void()> onTimer);
    QtTimer(const QtTimer&) = delete;
    QtTimer& operator=(const QtTimer&) = delete;

    void setEnabled(bool enabled) override;
    bool enabled() const override { return enabled_; }
    void setInterval(int intervalMs) override;
    int interval() const override { return intervalMs_; }

private:
    void fire();
    void restartPeriod();

    const TimerKind kind_;
    int intervalMs_;
    bool enabled_ = false;
    std::uint64_t generation_ = 0;
    std::function<void()> onTimer_;
    QTimer timer_;
};

} // namespace zrv
