#include "KickPattern.h"

#include <cmath>

namespace zrv {

namespace {
constexpr double kToleranceSeconds = 0.03;
constexpr double kMemorySeconds = 8.0;
constexpr int kCycles[] = {1, 2, 4};
} // namespace

KickPattern::KickPattern(int sampleRate)
    : rate_(sampleRate), tolerance_(static_cast<std::int64_t>(kToleranceSeconds * sampleRate)) {}

void KickPattern::kick(std::int64_t frame) {
    kicks_.push_back(frame);
    const auto memory = static_cast<std::int64_t>(kMemorySeconds * rate_);
    while (frame - kicks_.front() > memory)
        kicks_.pop_front();
}

std::int64_t KickPattern::kickNear(std::int64_t frame) const {
    for (auto it = kicks_.rbegin(); it != kicks_.rend(); ++it) {
        if (*it < frame - tolerance_)
            return -1;
        if (*it <= frame + tolerance_)
            return *it;
    }
    return -1;
}

bool KickPattern::repeats(std::int64_t frame, double periodFrames) const {
    for (const int cycle : kCycles)
        if (kickNear(frame - std::llround(cycle * periodFrames)) >= 0)
            return true;
    return false;
}

std::int64_t KickPattern::due(std::int64_t frame, double periodFrames) const {
    for (const int cycle : kCycles) {
        const auto cycleFrames = std::llround(cycle * periodFrames);
        const auto last = kickNear(frame - cycleFrames);
        if (last >= 0 && kickNear(last - cycleFrames) >= 0)
            return last + cycleFrames;
    }
    return -1;
}

} // namespace zrv
