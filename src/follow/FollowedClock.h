#pragma once

#include <Timeline.h>

#include <cstdint>

namespace zrv {

// The clock of the beats a follower fires, to be passed on as MIDI clock or to a Link
// session: the tempo, and the latest beat pinned to its moment. Beats are numbered so that
// a beat's number in a bar of four is its place in the bar. The clock starts on a locked
// beat, goes on through beats fired while the lock wavers, and stops once no beat has come
// for two and a half beats.
class FollowedClock {
public:
    static constexpr int kBeatsPerBar = 4;

    // A beat fired at `time`; inBar 1 on the downbeat, 0 where the bar is not known.
    // Returns true when the state changed.
    bool beat(MonoTime time, int inBar, double bpm, bool locked);
    // Returns true when the clock stopped just now.
    bool expire(MonoTime now);
    const ClockState& state() const { return state_; }

private:
    ClockState state_;
    std::int64_t number_ = -1;
};

} // namespace zrv
