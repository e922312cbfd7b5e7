#pragma once

#include "Timeline.h"

#include <memory>
#include <vector>

namespace zrv {

// Somewhere a clock is passed on to: MIDI beat clock, an Ableton Link session. It is told
// the clock's state whenever that may have changed. Threads: told on the program's loop
// thread only.
class ClockSink {
public:
    virtual ~ClockSink() = default;
    virtual void follow(const ClockState& clock) = 0;
};

// Several places told the same.
class ClockSinks final : public ClockSink {
public:
    void add(std::unique_ptr<ClockSink> sink) { sinks_.push_back(std::move(sink)); }
    bool empty() const { return sinks_.empty(); }
    void follow(const ClockState& clock) override {
        for (const auto& sink : sinks_)
            sink->follow(clock);
    }

private:
    std::vector<std::unique_ptr<ClockSink>> sinks_;
};

} // namespace zrv
