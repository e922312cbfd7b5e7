#pragma once

#include <cstdint>

namespace zrv {

// Which frame is being heard right now, from what the output says after each write:
// everything written except the output's latency, moving on in real time between
// writes, never past the last frame written. All times in microseconds.
class PlaybackClock {
public:
    // After a write: totalFrames written so far, of which latencyUs are still queued.
    void wrote(std::int64_t totalFrames, std::int64_t latencyUs, std::int64_t nowUs, int sampleRate);
    // Playback stopped (pause, flush): the heard position stays where it is now.
    void freeze(std::int64_t nowUs);
    std::int64_t heardFrame(std::int64_t nowUs) const;

private:
    std::int64_t anchorFrame_ = 0;
    std::int64_t anchorUs_ = 0;
    std::int64_t ceilingFrame_ = 0;
    int sampleRate_ = 44100;
    bool moving_ = false;
};

} // namespace zrv
