#pragma once

#include "ClockSource.h"
#include "LinkSessionReader.h"

#include <PollLoop.h>
#include <ReportSink.h>

#include <functional>
#include <memory>

namespace zrv {

// Ableton Link: joins the session on every interface and reads its timeline a few hundred
// times a second. Link's clock on Linux is CLOCK_MONOTONIC_RAW; its moments are carried over
// to CLOCK_MONOTONIC by the distance between the two clocks, read each time. What the session
// says becomes a clock in LinkSessionReader.
class LinkClock final : public ClockSource {
public:
    LinkClock(PollLoop& loop, int beatsPerBar, ReportSink report, std::function<void()> changed);
    ~LinkClock() override;

    const ClockState& state() const override { return reader_.state(); }
    std::optional<double> bpm() const override { return reader_.bpm(); }
    std::string heard() const override { return reader_.heard(); }

private:
    struct Session;
    void poll();

    std::unique_ptr<Session> session_;
    LinkSessionReader reader_;
    std::function<void()> changed_;
    std::unique_ptr<Timer> timer_;
};

} // namespace zrv
