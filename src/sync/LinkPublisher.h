#pragma once

#include "ClockSink.h"

#include <ReportSink.h>
#include <Scheduler.h>

#include <cstddef>
#include <memory>

namespace zrv {

// Leads an Ableton Link session with a clock of ours: joins it on every interface, and sets
// its tempo, its beat (phase within the bar) and its start and stop from the clock. A tempo
// or phase another peer sets is put back at the next look, a few times a second: whoever
// runs this has said this clock is the room's.
class LinkPublisher final : public ClockSink {
public:
    LinkPublisher(Scheduler& scheduler, ReportSink report);
    ~LinkPublisher() override;

    void follow(const ClockState& clock) override;
    std::size_t peers() const;

private:
    struct Session;
    void publish();

    std::unique_ptr<Session> session_;
    ReportSink report_;
    ClockState clock_;
    std::unique_ptr<Timer> timer_;
    std::size_t peers_ = 0;
};

} // namespace zrv
