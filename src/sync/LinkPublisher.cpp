#include "LinkPublisher.h"

#include "LinkTime.h"

#include <ableton/Link.hpp>

#include <algorithm>
#include <cmath>

namespace zrv {

namespace {
constexpr Millis kLook{50};
// A phase this far from ours is set again; less is the wobble of reading two clocks.
constexpr double kPhaseMicros = 500.0;
// Link's own limits.
constexpr double kSlowest = 20.0;
constexpr double kFastest = 999.0;
} // namespace

struct LinkPublisher::Session {
    Session() : link(120.0) {}
    ableton::Link link;
};

LinkPublisher::LinkPublisher(Scheduler& scheduler, ReportSink report)
    : session_(std::make_unique<Session>()), report_(std::move(report)),
      timer_(scheduler.createTimer(TimerKind::Window, kLook, [this] { publish(); })) {
    session_->link.enableStartStopSync(true);
    session_->link.enable(true);
    report_("Leading the Ableton Link session with this clock.");
    timer_->setEnabled(true);
}

LinkPublisher::~LinkPublisher() {
    session_->link.enable(false);
}

std::size_t LinkPublisher::peers() const {
    return session_->link.numPeers();
}

void LinkPublisher::follow(const ClockState& clock) {
    clock_ = clock;
    publish();
}

void LinkPublisher::publish() {
    ableton::Link& link = session_->link;
    const std::size_t peers = link.numPeers();
    if (peers != peers_) {
        if (peers > 0 && peers_ == 0)
            report_("Joined a Link session with " + std::to_string(peers) +
                    (peers == 1 ? " peer." : " peers."));
        if (peers == 0)
            report_("The Link peers went away.");
        peers_ = peers;
    }

    const LinkTime now = LinkTime::now();
    auto session = link.captureAppSessionState();
    bool changed = false;
    if (!clock_.playing) {
        if (session.isPlaying()) {
            session.setIsPlaying(false, now.raw());
            changed = true;
        }
    } else {
        const double bpm = std::clamp(clock_.timeline.bpm, kSlowest, kFastest);
        const double quantum = std::max(1, clock_.beatsPerBar);
        if (std::abs(session.tempo() - bpm) > 1e-3) {
            session.setTempo(bpm, now.raw());
            changed = true;
        }
        const double ours = clock_.timeline.beatAt(now.monotonic());
        const double apart = std::remainder(ours - session.beatAtTime(now.raw(), quantum), quantum);
        if (changed || std::abs(apart) * 60e6 / bpm > kPhaseMicros) {
            session.forceBeatAtTime(ours, now.raw(), quantum);
            changed = true;
        }
        if (!session.isPlaying()) {
            session.setIsPlaying(true, now.raw());
            changed = true;
        }
    }
    if (changed)
        link.commitAppSessionState(session);
}

} // namespace zrv
