#include "TempoTracker.h"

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
    std::size_t bestVotes = 0;
    for (double bpm = kFastestBpm; bpm >= kSlowestBpm; bpm -= kStepBpm) {
        const double period = 60.0 / bpm;
        std::size_t votes = 0;
        double score = 0.0;
        for (std::size_t i = 1; i < beats_.size(); ++i) {
            const double gap = static_cast<double>(beats_[i] - beats_[i - 1]) / rate_;
            const double multiple = std::round(gap / period);
            const double miss = std::abs(gap - multiple * period);
            if (multiple >= 1 && multiple <= kLargestMultiple && miss < kToleranceSeconds) {
                ++votes;
                // The closer the better, so the grid that fits best wins among near ones.
                score += (1.0 - miss / kToleranceSeconds) / multiple;
            }
        }
        if (score > bestScore) {
            bestScore = score;
            bestVotes = votes;
            bestBpm = bpm;
        }
    }
    bpm_ = bestBpm;
    locked_ =
        static_cast<double>(bestVotes) >= kLockedShare * static_cast<double>(beats_.size() - 1);
}

} // namespace zrv
