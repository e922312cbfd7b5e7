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
      tempo_(sampleRate), hop_(framesOf(settings.hopSeconds, sampleRate)),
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
    const double rise = std::max(0.0, hop.riseDb);
    const double threshold = std::max(settings_.minRiseDb, threshold_.push(rise));
    const double hopSeconds = static_cast<double>(hop_.size()) / rate_;
    loudest_ = std::max(loudest_ - settings_.loudnessFallDbPerS * hopSeconds, hop.levelDb);
    tempo_.advanceTo(frames_);

    const bool apart = lastBeat_ < 0 || frames_ - lastBeat_ >= minGapFrames_;
    const bool kick = rise > threshold && hop.levelDb > settings_.minLevelDb &&
                      hop.levelDb > loudest_ - settings_.loudnessGateDb;
    if (!kick || !apart)
        return false;
    lastBeat_ = frames_;
    ++beats_;
    tempo_.beat(frames_);
    return true;
}

} // namespace zrv
