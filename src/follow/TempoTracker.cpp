#include "TempoTracker.h"

#include <algorithm>
#include <cmath>

namespace zrv {

namespace {
constexpr double kMemorySeconds = 6.0;
constexpr double kSlowestBpm = 70.0;
constexpr double kFastestBpm = 190.0;
constexpr double kStepBpm = 0.5;
constexpr double kToleranceSeconds = 0.03;
constexpr int kLargestMultiple = 4;
constexpr std::size_t kFewestBeats = 5;
constexpr double kLockedShare = 0.7;
} // namespace

TempoTracker::TempoTracker(int sampleRate) : rate_(sampleRate) {}

void TempoTracker::advanceTo(std::int64_t frame) {
    const auto memory = static_cast<std::int64_t>(kMemorySeconds * rate_);
    bool forgot = false;
    while (!beats_.empty() && frame - beats_.front() > memory) {
        beats_.pop_front();
        forgot = true;
    }
    if (forgot)
        estimate();
}

void TempoTracker::beat(std::int64_t frame) {
    advanceTo(frame);
    beats_.push_back(frame);
    estimate();
}

void TempoTracker::estimate() {
    if (beats_.size() < kFewestBeats) {
        bpm_ = 0.0;
        locked_ = false;
        return;
    }
    // Each kick votes for a period if the kick before it lies a whole number of periods
    // back, a gap of one period counting most, so half the tempo does not win by default.
    double bestBpm = 0.0;
    double bestScore = 0.0;
    for (double bpm = kFastestBpm; bpm >= kSlowestBpm; bpm -= kStepBpm) {
        const double period = 60.0 / bpm;
        double score = 0.0;
        for (std::size_t i = 1; i < beats_.size(); ++i) {
            const double gap = static_cast<double>(beats_[i] - beats_[i - 1]) / rate_;
            const double multiple = std::round(gap / period);
            const double miss = std::abs(gap - multiple * period);
            if (multiple >= 1 && multiple <= kLargestMultiple && miss < kToleranceSeconds) {
                // The closer the better, so the grid that fits best wins among near ones.
                score += (1.0 - miss / kToleranceSeconds) / multiple;
            }
        }
        if (score > bestScore) {
            bestScore = score;
            bestBpm = bpm;
        }
    }
    bpm_ = bestBpm;
    locked_ = bestBpm > 0.0 && static_cast<double>(onGrid(60.0 / bestBpm)) >=
                                   kLockedShare * static_cast<double>(beats_.size());
}

std::size_t TempoTracker::onGrid(double periodSeconds) const {
    // The most kicks that one grid of this period holds, whatever its phase: a stray kick
    // off the grid counts once against it, not twice as the two gaps it breaks would.
    std::size_t best = 0;
    for (const auto anchor : beats_) {
        std::size_t on = 0;
        for (const auto frame : beats_) {
            const double offset = static_cast<double>(frame - anchor) / rate_;
            const double miss =
                std::abs(offset - std::round(offset / periodSeconds) * periodSeconds);
            if (miss < kToleranceSeconds)
                ++on;
        }
        best = std::max(best, on);
    }
    return best;
}

} // namespace zrv
