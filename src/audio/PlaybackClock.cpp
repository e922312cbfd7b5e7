#include "PlaybackClock.h"

#include <algorithm>

namespace zrv {

void PlaybackClock::wrote(std::int64_t totalFrames, Micros latency, MonoTime now, int sampleRate) {
    sampleRate_ = sampleRate;
    anchorFrame_ = totalFrames - latency.count() * sampleRate / 1'000'000;
    anchor_ = now;
    ceilingFrame_ = totalFrames;
    moving_ = true;
}

std::optional<std::int64_t> PlaybackClock::heardFrame(MonoTime now) const {
    if (!moving_)
        return std::nullopt;
    const Micros elapsed = std::max(Micros::zero(), now - anchor_);
    const std::int64_t frame = anchorFrame_ + elapsed.count() * sampleRate_ / 1'000'000;
    if (frame > ceilingFrame_)
        return std::nullopt;
    return frame;
}

} // namespace zrv
