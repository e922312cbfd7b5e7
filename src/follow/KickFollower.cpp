#include "KickFollower.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace zrv {

namespace {
std::size_t framesOf(double seconds, int rate) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(seconds * rate)));
}
} // namespace

KickFollower::KickFollower(int sampleRate, const Settings& settings)
    : rate_(sampleRate), settings_(settings),
      onset_(sampleRate, static_cast<int>(framesOf(settings.hopSeconds, sampleRate)),
             settings.windowHops),
      threshold_(std::max<std::size_t>(
                     1, static_cast<std::size_t>(settings.historySeconds / settings.hopSeconds)),
                 settings.spreadFactor),
      bands_(sampleRate, static_cast<int>(framesOf(settings.hopSeconds, sampleRate)),
             settings.windowHops),
      pattern_(sampleRate), tempo_(sampleRate), hop_(framesOf(settings.hopSeconds, sampleRate)),
      minGapFrames_(static_cast<std::int64_t>(settings.minGapSeconds * sampleRate)) {
    assert(sampleRate > 0);
}

std::vector<std::int64_t> KickFollower::push(std::span<const float> samples) {
    std::vector<std::int64_t> fired;
    while (!samples.empty()) {
        const std::size_t take = std::min(samples.size(), hop_.size() - hopFill_);
        std::copy_n(samples.begin(), take, hop_.begin() + static_cast<std::ptrdiff_t>(hopFill_));
        hopFill_ += take;
        frames_ += static_cast<std::int64_t>(take);
        samples = samples.subspan(take);
        if (hopFill_ == hop_.size()) {
            hopFill_ = 0;
            if (decide())
                fired.push_back(frames_);
        }
    }
    return fired;
}

bool KickFollower::decide() {
    const auto hop = onset_.push(hop_.data(), hop_.size());
    bands_.push(hop_.data(), hop_.size());
    const double rise = std::max(0.0, hop.riseDb);
    const double threshold = std::max(settings_.minRiseDb, threshold_.push(rise));
    const double hopSeconds = static_cast<double>(hop_.size()) / rate_;
    loudest_ = std::max(loudest_ - settings_.loudnessFallDbPerS * hopSeconds, hop.levelDb);
    tempo_.advanceTo(frames_);

    const bool apart = lastBeat_ < 0 || frames_ - lastBeat_ >= minGapFrames_;
    const double period = tempo_.bpm() > 0.0 ? 60.0 * rate_ / tempo_.bpm() : 0.0;
    const auto lead = static_cast<std::int64_t>(settings_.predictLeadSeconds * rate_);
    const auto confirm = static_cast<std::int64_t>(settings_.confirmSeconds * rate_);
    if (expected_ >= 0 && frames_ > expected_ + confirm)
        expected_ = -1; // no kick came: the pattern forgets it
    const bool audible = hop.levelDb > settings_.minLevelDb;
    if (audible)
        lastAudible_ = frames_;
    // Nothing is predicted into silence (a paused player, a stopped band); the silence
    // between the kicks of a sparse track is shorter than a beat.
    const bool playing = lastAudible_ >= 0 && frames_ - lastAudible_ <= period;
    const auto due = settings_.predict && apart && playing && tempo_.locked()
                         ? pattern_.due(frames_ + lead, period)
                         : std::int64_t{-1};
    if (due >= 0 && frames_ + lead >= due) {
        lastBeat_ = frames_;
        expected_ = due;
        ++beats_;
        return true;
    }

    const bool onset =
        rise > threshold && audible && hop.levelDb > loudest_ - settings_.loudnessGateDb;
    if (!onset)
        return false;
    const double shape = classifier_.score(
        KickClassifier::features(rise, hop.levelDb, hop.levelDb - loudest_, bands_));
    double score = shape;
    if (period > 0.0) {
        if (pattern_.repeats(frames_, period))
            score += settings_.onPatternBonus;
        else if (tempo_.locked())
            score -= settings_.offPatternMalus;
    }
    const bool plain = rise >= settings_.plainKickRiseDb &&
                       hop.levelDb > loudest_ - settings_.plainKickNearDb &&
                       shape >= settings_.plainKickMinScore;
    if (score < settings_.kickScore && !plain)
        return false;
    if (expected_ >= 0 && std::abs(frames_ - expected_) <= confirm) {
        // The kick fired on the pattern has come: it counts, and is not fired twice.
        expected_ = -1;
        lastHeard_ = frames_;
        tempo_.beat(frames_);
        pattern_.kick(frames_);
        return false;
    }
    // A prediction that nothing confirmed does not hold back the kick that came instead.
    if (lastHeard_ >= 0 && frames_ - lastHeard_ < minGapFrames_)
        return false;
    if (!apart && expected_ >= 0)
        return false;
    lastHeard_ = frames_;
    lastBeat_ = frames_;
    ++beats_;
    tempo_.beat(frames_);
    pattern_.kick(frames_);
    return true;
}

} // namespace zrv
