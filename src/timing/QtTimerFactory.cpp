#include "QtTimerFactory.h"

#include "QtTimer.h"
#include "ThreadedStepTimer.h"

#include <utility>

namespace zrv {

std::unique_ptr<Timer> QtTimerFactory::createTimer(TimerKind kind, int intervalMs,
                                                   std::function<void()> onTimer) {
    // The chase needs sub-millisecond steps, which Qt's millisecond timers cannot give.
    if (kind == TimerKind::Step)
        return std::make_unique<ThreadedStepTimer>(intervalMs, std::move(onTimer));
    return std::make_unique<QtTimer>(kind, intervalMs, std::move(onTimer));
}

} // namespace zrv
