#pragma once

#include <MonotonicTime.h>

#include <cmath>
#include <cstdint>

namespace zrv {

// Where the beats fall: a tempo and one beat pinned to a moment on CLOCK_MONOTONIC. Beat
// numbers are counted by the clock that made the timeline; whole numbers are the beats.
struct Timeline {
    double bpm = 120.0;
    double anchorBeat = 0.0;
    MonoTime anchorTime{};

    double beatPeriodMicros() const { return 60e6 / bpm; }
    double beatAt(MonoTime time) const {
        return anchorBeat + double((time - anchorTime).count()) / beatPeriodMicros();
    }
    MonoTime timeAt(double beat) const {
        return anchorTime + Micros(std::llround((beat - anchorBeat) * beatPeriodMicros()));
    }
};

// What a clock says at one moment: whether it plays, its timeline, its bar, and since when it
// plays. Each start (after a stop, or a jump to another song position) counts one more, so
// the one who fires the beats knows to begin afresh at startBeat.
struct ClockState {
    bool playing = false;
    Timeline timeline;
    int beatsPerBar = 4;
    double startBeat = 0.0;    // the first beat that may fire after the latest start
    double endBeat = HUGE_VAL; // no beat after this fires: the clock vouches for no more
    std::uint64_t starts = 0;  // how many starts so far
};

// Where a beat lies within its bar, 0 being the downbeat, for any beat number.
inline int beatInBar(std::int64_t beat, int beatsPerBar) {
    const auto bar = std::int64_t(beatsPerBar > 0 ? beatsPerBar : 1);
    return int(((beat % bar) + bar) % bar);
}

} // namespace zrv
