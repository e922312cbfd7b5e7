#pragma once

#include "ReportSink.h"
#include "Timer.h"

#include <functional>

namespace zrv {

// Makes timers that tick in the event loop of the thread that creates them.
class QtTimerFactory final : public TimerFactory {
public:
    // report, if given, hears once how the step timer's thread is scheduled.
    explicit QtTimerFactory(ReportSink report = {});

    std::unique_ptr<Timer> createTimer(TimerKind kind, int intervalMs,
                                       std::function<void()> onTimer) override;

private:
    ReportSink report_;
    bool schedulingTold_ = false;
};

} // namespace zrv
