#pragma once

#include "MonotonicTime.h"

#include <cstdint>
#include <optional>

namespace zrv {

// Which frame is being heard right now, from what the output says after each write:
// everything written except the output's latency, moving on in real time between writes.
// Nothing is heard while playback is stopped, or once the time since the last write has
// used up everything written (the output ran dry or has not started yet): a stalled
// position must not be shown as if it went on sounding.
class PlaybackClock {
public:
    // After a write: totalFrames written so far, of which latency's worth is still queued.
    void wrote(std::int64_t totalFrames, Micros latency, MonoTime now, int sampleRate);
    // Playback stopped (pause, flush, end of the list): nothing is heard until the next write.
    void stop() { moving_ = false; }
    // The frame being heard, or nothing.
    std::optional<std::int64_t> heardFrame(MonoTime now) const;

private:
    std::int64_t anchorFrame_ = 0;
    MonoTime anchor_{};
    std::int64_t ceilingFrame_ = 0;
    int sampleRate_ = 44100;
    bool moving_ = false;
};

} // namespace zrv
