#pragma once

#include "ReportSink.h"
#include "Scheduler.h"

#include <functional>

namespace zrv {

// Makes timers and alarms that fire in the event loop of the thread that creates them.
class QtTimerFactory final : public Scheduler {
public:
    // report, if given, hears once how the step timer's thread is scheduled.
    explicit QtTimerFactory(ReportSink report = {});

    std::unique_ptr<Timer> createTimer(TimerKind kind, Millis interval,
                                       std::function<void()> onTimer) override;
    std::unique_ptr<Alarm> createAlarm(std::function<void()> onWake) override;
    std::unique_ptr<Alarm> createPreciseAlarm(std::function<void()> onWake) override;
    MonoTime now() const override { return monotonicNow(); }

private:
    ReportSink report_;
    bool schedulingTold_ = false;
};

} // namespace zrv
