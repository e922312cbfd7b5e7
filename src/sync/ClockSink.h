#pragma once

#include "Timeline.h"

namespace zrv {

// Somewhere a clock is passed on to: MIDI beat clock, an Ableton Link session. It is told
// the clock's state whenever that may have changed.
class ClockSink {
public:
    virtual ~ClockSink() = default;
    virtual void follow(const ClockState& clock) = 0;
};

} // namespace zrv
