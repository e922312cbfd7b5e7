#pragma once

#include "FrameScheduler.h"

#include <cstdint>
#include <functional>

namespace zrv {

// Runs frames back to back on a grid the plug-in sets: each frame returns the delay it
// wants until the next one, counted from its own start, so the time a frame takes does
// not stretch the period. A frame that overruns its period is followed at once, without
// trying to catch up on the frames it missed. Delays below kMinDelayMs count as that.
class FramePacer {
public:
    // A plug-in that asks for no delay at all (or less) would have the host spin a core.
    static constexpr int kMinDelayMs = 10;

    // renderFrame renders one frame and returns the delay in milliseconds it asks for.
    FramePacer(FrameScheduler& scheduler, std::function<int()> renderFrame);
    ~FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // The first frame runs as soon as the scheduler wakes.
    void start();
    // No frame runs after this, not even one already due; safe to call from a frame.
    void stop();
    bool running() const { return running_; }

private:
    void runFrame();

    FrameScheduler& scheduler_;
    std::function<int()> renderFrame_;
    bool running_ = false;
};

} // namespace zrv
