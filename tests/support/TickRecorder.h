#pragma once

#include "VirtualClock.h"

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

    std::unique_ptr<Timer> createTimer(TimerKind kind, Millis interval,
                                       std::function<void()> onTimer) override {
        return clock_.createTimer(kind, interval, [this, interval, onTimer = std::move(onTimer)] {
            ticks[interval].push_back(clock_.elapsed());
            onTimer();
        });
    }

    // Tick times since the clock started, by the interval the timer was made with.
    std::map<Millis, std::vector<Micros>> ticks;

private:
    VirtualClock& clock_;
};

} // namespace zrv
