#include "PlaybackClock.h"

#include <algorithm>

namespace zrv {

void PlaybackClock::wrote(std::int64_t totalFrames, std::int64_t latencyUs, std::int64_t nowUs,
                          int sampleRate) {
    sampleRate_ = sampleRate;
    anchorFrame_ = totalFrames - latencyUs * sampleRate / 1'000'000;
    anchorUs_ = nowUs;
    ceilingFrame_ = totalFrames;
    moving_ = true;
}

std::optional<std::int64_t> PlaybackClock::heardFrame(std::int64_t nowUs) const {
    if (!moving_)
        return std::nullopt;
    const std::int64_t elapsedUs = std::max<std::int64_t>(0, nowUs - anchorUs_);
    const std::int64_t frame = anchorFrame_ + elapsedUs * sampleRate_ / 1'000'000;
    if (frame > ceilingFrame_)
        return std::nullopt;
    return frame;
}

} // namespace zrv
