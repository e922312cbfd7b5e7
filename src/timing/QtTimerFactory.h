#pragma once

#include "Timer.h"

namespace zrv {

// Makes timers that tick in the event loop of the thread that creates them.
class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<Timer> createTimer(TimerKind kind, int intervalMs,
                                       std::function<void()> onTimer) override;
};

} // namespace zrv
