#pragma once

#include "MonotonicTime.h"

#include <deque>
#include <optional>

namespace zrv {

// The tempo of the beats that reach the desk, from the moments the AUDIO lamp changes
// (it changes on every beat): 60 s over the median of the last intervals, so one beat
// missed or doubled does not move it. An interval no music has (under 0.2 s, over 2 s)
// starts afresh from that beat; until two intervals are in, the last tempo stands.
class BeatTempo {
public:
    static constexpr int kIntervals = 8;

    void beat(MonoTime at);
    // nullopt until the first tempo is known.
    std::optional<double> bpm() const { return bpm_; }

private:
    std::optional<MonoTime> last_;
    std::deque<Micros> intervals_;
    std::optional<double> bpm_;
};

} // namespace zrv
