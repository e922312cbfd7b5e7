#include "QtTimerFactory.h"

#include "PreciseAlarm.h"
#include "QtAlarm.h"
#include "QtTimer.h"
#include "ThreadedStepTimer.h"

#include <utility>

namespace zrv {

QtTimerFactory::QtTimerFactory(ReportSink report) : report_(std::move(report)) {}

std::unique_ptr<Timer> QtTimerFactory::createTimer(TimerKind kind, Millis interval,
                                                   std::function<void()> onTimer) {
    // The chase needs sub-millisecond steps, which Qt's millisecond timers cannot give.
    if (kind == TimerKind::Step) {
        auto timer = std::make_unique<ThreadedStepTimer>(interval, std::move(onTimer));
        if (report_ && !schedulingTold_)
            report_(timer->scheduling().sentence + ".");
        schedulingTold_ = true;
        return timer;
    }
    return std::make_unique<QtTimer>(interval, std::move(onTimer));
}

std::unique_ptr<Alarm> QtTimerFactory::createAlarm(std::function<void()> onWake) {
    return std::make_unique<QtAlarm>(std::move(onWake));
}

std::unique_ptr<Alarm> QtTimerFactory::createPreciseAlarm(std::function<void()> onWake) {
    return std::make_unique<PreciseAlarm>(std::move(onWake));
}

} // namespace zrv
