#pragma once

#include "VirtualClock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace zrv {

// Makes timers on a virtual clock and notes, by each timer's interval, when they tick:
// for tests that look at a timer's first tick and its period from the outside.
class TickRecorder final : public TimerFactory {
public:
    explicit TickRecorder(VirtualClock& clock) : clock_(clock) {}

    std::unique_ptr<Timer> createTimer(TimerKind kind, int intervalMs,
                                       std::function<void()> onTimer) override {
        return clock_.createTimer(kind, intervalMs,
                                  [this, intervalMs, onTimer = std::move(onTimer)] {
                                      ticksUs[intervalMs].push_back(clock_.nowUs());
                                      onTimer();
                                  });
    }

    // Tick times in microseconds, by the interval the timer was made with.
    std::map<int, std::vector<std::int64_t>> ticksUs;

private:
    VirtualClock& clock_;
};

} // namespace zrv
