#include "LinkClock.h"

#include "LinkTime.h"

#include <ableton/Link.hpp>

#include <cmath>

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
    : session_(std::make_unique<Session>(120.0)), report_(std::move(report)),
      changed_(std::move(changed)),
      timer_(loop.createTimer(TimerKind::Window, kPoll, [this] { poll(); })) {
    state_.beatsPerBar = beatsPerBar;
    session_->link.enableStartStopSync(true);
    session_->link.enable(true);
    timer_->setEnabled(true);
}

LinkClock::~LinkClock() {
    session_->link.enable(false);
}

std::optional<double> LinkClock::bpm() const {
    if (peers_ == 0)
        return std::nullopt;
    return state_.timeline.bpm;
}

std::string LinkClock::heard() const {
    if (peers_ == 0)
        return "Link, no peers";
    return "Link, " + std::to_string(peers_) + (peers_ == 1 ? " peer" : " peers");
}

void LinkClock::poll() {
    ableton::Link& link = session_->link;
    const std::size_t peers = link.numPeers();
    const LinkTime now = LinkTime::now();
    const auto session = link.captureAppSessionState();
    const auto quantum = double(state_.beatsPerBar);
    const std::chrono::microseconds rawNow = now.raw();

    if (peers != peers_) {
        if (peers > 0 && !toldJoined_)
            report_("Joined a Link session with " + std::to_string(peers) +
                    (peers == 1 ? " peer." : " peers."));
        if (peers == 0 && peers_ > 0)
            report_("The Link peers went away; waiting for them to come back.");
        toldJoined_ = peers > 0;
        peers_ = peers;
    }
    const bool sharedPlaying = session.isPlaying();
    everPlayed_ = everPlayed_ || sharedPlaying;
    const bool playing = peers > 0 && (sharedPlaying || !everPlayed_);

    ClockState next = state_;
    next.playing = playing;
    next.timeline.bpm = session.tempo();
    next.timeline.anchorBeat = session.beatAtTime(rawNow, quantum);
    next.timeline.anchorTime = now.monotonic();
    if (playing && !wasPlaying_) {
        // Beats begin on a downbeat: the one the start put at its moment, or the next.
        const double from = sharedPlaying ? session.beatAtTime(session.timeForIsPlaying(), quantum)
                                          : next.timeline.anchorBeat;
        next.startBeat = std::ceil(from / quantum - 1e-6) * quantum;
        ++next.starts;
    }
    wasPlaying_ = playing;

    // Tell only what moves a beat: the timeline read anew each time wobbles by microseconds.
    const double nextBeat = std::ceil(next.timeline.anchorBeat);
    const bool moved =
        next.playing != state_.playing || next.starts != state_.starts ||
        std::abs((next.timeline.timeAt(nextBeat) - state_.timeline.timeAt(nextBeat)).count()) > 20;
    state_ = next;
    if (moved)
        changed_();
}

} // namespace zrv
