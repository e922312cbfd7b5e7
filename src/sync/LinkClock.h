#pragma once

#include "ClockSource.h"
#include "PollLoop.h"

#include <ReportSink.h>

#include <functional>
#include <memory>

namespace zrv {

// Ableton Link: joins the session on every interface and reads its timeline a few hundred
// times a second. Link's clock on Linux is CLOCK_MONOTONIC_RAW; its moments are carried over
// to CLOCK_MONOTONIC by the distance between the two clocks, read each time.
// The session plays while it has peers; once a peer shares start and stop, its start
// begins the beats on the next downbeat and its stop silences them.
class LinkClock final : public ClockSource {
public:
    LinkClock(PollLoop& loop, int beatsPerBar, ReportSink report, std::function<void()> changed);
    ~LinkClock() override;

    const ClockState& state() const override { return state_; }
    std::optional<double> bpm() const override;
    std::string heard() const override;

private:
    struct Session;
    void poll();

    std::unique_ptr<Session> session_;
    ReportSink report_;
    std::function<void()> changed_;
    std::unique_ptr<Timer> timer_;
    ClockState state_;
    std::size_t peers_ = 0;
    bool everPlayed_ = false; // someone shares start/stop
    bool wasPlaying_ = false;
    bool toldJoined_ = false;
};

} // namespace zrv
