#include "LinkSessionReader.h"

#include <cmath>
#include <cstdlib>

namespace zrv {

namespace {
// A timeline read anew each time wobbles by microseconds; only more than this moves a beat.
constexpr long long kWobbleMicros = 20;
} // namespace

LinkSessionReader::LinkSessionReader(int beatsPerBar, ReportSink report)
    : report_(std::move(report)) {
    state_.beatsPerBar = beatsPerBar;
}

std::optional<double> LinkSessionReader::bpm() const {
    if (peers_ == 0)
        return std::nullopt;
    return state_.timeline.bpm;
}

std::string LinkSessionReader::heard() const {
    if (peers_ == 0)
        return "Link, no peers";
    return "Link, " + std::to_string(peers_) + (peers_ == 1 ? " peer" : " peers");
}

bool LinkSessionReader::read(const LinkLook& look) {
    const std::size_t peers = look.peers;
    if (peers != peers_) {
        if (peers > 0 && !toldJoined_)
            report_("Joined a Link session with " + std::to_string(peers) +
                    (peers == 1 ? " peer." : " peers."));
        if (peers == 0 && peers_ > 0)
            report_("The Link peers went away; waiting for them to come back.");
        toldJoined_ = peers > 0;
        peers_ = peers;
    }
    everPlayed_ = everPlayed_ || look.sharedPlaying;
    const bool playing = peers > 0 && (look.sharedPlaying || !everPlayed_);
    const double quantum = this->quantum();

    ClockState next = state_;
    next.playing = playing;
    next.timeline.bpm = look.bpm;
    next.timeline.anchorBeat = look.beatNow;
    next.timeline.anchorTime = look.now;
    if (playing && !wasPlaying_) {
        // Beats begin on a downbeat: the one the start put at its moment, or the next.
        const double from = look.sharedPlaying ? look.beatAtStartStop : look.beatNow;
        next.startBeat = std::ceil(from / quantum - 1e-6) * quantum;
        ++next.starts;
    }
    wasPlaying_ = playing;

    const double nextBeat = std::ceil(next.timeline.anchorBeat);
    const bool moved =
        next.playing != state_.playing || next.starts != state_.starts ||
        std::abs((next.timeline.timeAt(nextBeat) - state_.timeline.timeAt(nextBeat)).count()) >
            kWobbleMicros;
    state_ = next;
    return moved;
}

} // namespace zrv
