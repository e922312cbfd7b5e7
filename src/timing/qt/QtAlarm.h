#pragma once

#include "Scheduler.h"

#include <QTimer>

#include <functional>

namespace zrv {

// An alarm on a single-shot QTimer of the owning thread's event loop.
class QtAlarm final : public Alarm {
public:
    explicit QtAlarm(std::function<void()> onWake);

    void wakeAt(MonoTime due) override;
    void cancel() override { timer_.stop(); }

private:
    std::function<void()> onWake_;
    QTimer timer_;
};

} // namespace zrv
