#include "LinkClock.h"

#include "LinkTime.h"

#include <ableton/Link.hpp>

namespace zrv {

namespace {
// How often the timeline is read: a tempo change reaches the beats within this.
constexpr Millis kPoll{5};
} // namespace

struct LinkClock::Session {
    explicit Session(double bpm) : link(bpm) {}
    ableton::Link link;
};

LinkClock::LinkClock(PollLoop& loop, int beatsPerBar, ReportSink report,
                     std::function<void()> changed)
    : session_(std::make_unique<Session>(120.0)), reader_(beatsPerBar, std::move(report)),
      changed_(std::move(changed)),
      timer_(loop.createTimer(TimerKind::Window, kPoll, [this] { poll(); })) {
    session_->link.enableStartStopSync(true);
    session_->link.enable(true);
    timer_->setEnabled(true);
}

LinkClock::~LinkClock() {
    session_->link.enable(false);
}

void LinkClock::poll() {
    ableton::Link& link = session_->link;
    LinkLook look;
    look.peers = link.numPeers();
    const LinkTime now = LinkTime::now();
    const auto session = link.captureAppSessionState();
    const double quantum = reader_.quantum();
    look.sharedPlaying = session.isPlaying();
    look.bpm = session.tempo();
    look.beatNow = session.beatAtTime(now.raw(), quantum);
    look.beatAtStartStop = session.beatAtTime(session.timeForIsPlaying(), quantum);
    look.now = now.monotonic();
    if (reader_.read(look))
        changed_();
}

} // namespace zrv
