#include "FollowedClock.h"

#include <cmath>

namespace zrv {

namespace {
constexpr double kLostBeats = 2.5;
}

bool FollowedClock::beat(MonoTime time, int inBar, double bpm, bool locked) {
    if (!state_.playing && !locked)
        return false;
    // The next number whose place in the bar is the beat's: a moved downbeat skips ahead.
    std::int64_t next = number_ + 1;
    if (inBar > 0)
        while (beatInBar(next, kBeatsPerBar) != inBar - 1)
            ++next;
    number_ = next;
    state_.beatsPerBar = kBeatsPerBar;
    state_.timeline = {bpm, double(number_), time};
    // A receiver that counts bars from a start begins on the next downbeat.
    if (!state_.playing) {
        state_.playing = true;
        state_.startBeat = std::ceil(double(number_) / kBeatsPerBar) * kBeatsPerBar;
        ++state_.starts;
    }
    return true;
}

bool FollowedClock::expire(MonoTime now) {
    if (!state_.playing || state_.timeline.beatAt(now) < state_.timeline.anchorBeat + kLostBeats)
        return false;
    state_.playing = false;
    return true;
}

} // namespace zrv
