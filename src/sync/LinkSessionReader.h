#pragma once

#include "Timeline.h"

#include <ReportSink.h>

#include <cstddef>
#include <optional>
#include <string>

namespace zrv {

// One look at a Link session: what the program needs of Link's session state, read at one
// moment. Beats are Link's own, counted with the bar as the quantum.
struct LinkLook {
    std::size_t peers = 0;
    bool sharedPlaying = false; // the shared start/stop says it plays
    double bpm = 120.0;
    double beatNow = 0.0;         // the beat at `now`
    double beatAtStartStop = 0.0; // the beat of the latest shared start or stop
    MonoTime now{};               // on CLOCK_MONOTONIC, carried over from Link's clock
};

// The session as a clock, read one look at a time; no Link here, so it runs on fixed looks.
// The session plays while it has peers; once a peer shares start and stop, its start begins
// the beats on the next downbeat and its stop silences them. Tells the user once when peers
// come and when they all went. One thread only.
class LinkSessionReader {
public:
    LinkSessionReader(int beatsPerBar, ReportSink report);

    // Takes one look; true when it moves a beat (a start, a stop, a beat's moment by more
    // than a wobble), so that the beats are scheduled anew.
    bool read(const LinkLook& look);

    const ClockState& state() const { return state_; }
    double quantum() const { return double(state_.beatsPerBar); }
    std::optional<double> bpm() const;
    std::string heard() const;

private:
    ReportSink report_;
    ClockState state_;
    std::size_t peers_ = 0;
    bool everPlayed_ = false; // someone shares start/stop
    bool wasPlaying_ = false;
    bool toldJoined_ = false;
};

} // namespace zrv
