#include "QtTimerFactory.h"

#include "QtTimer.h"

#include <utility>

namespace zrv {

std::unique_ptr<Timer> QtTimerFactory::createTimer(TimerKind kind, int intervalMs,
                                                   std::function<void()> onTimer) {
    return std::make_unique<QtTimer>(kind, intervalMs, std::move(onTimer));
}

} // namespace zrv
