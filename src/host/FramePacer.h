#pragma once

#include "Scheduler.h"

#include <functional>
#include <memory>

namespace zrv {

// Runs frames back to back on a grid the plug-in sets: each frame returns the delay it
// wants until the next one, counted from its own start, so the time a frame takes does
// not stretch the period. A frame that overruns its period is followed at once, without
// trying to catch up on the frames it missed. Delays below kMinDelay count as that.
class FramePacer {
public:
    // A plug-in that asks for no delay at all (or less) would have the host spin a core.
    static constexpr Millis kMinDelay{10};

    // renderFrame renders one frame and returns the delay it asks for.
    FramePacer(Scheduler& scheduler, std::function<Millis()> renderFrame);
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

    Scheduler& scheduler_;
    std::function<Millis()> renderFrame_;
    const std::unique_ptr<Alarm> wake_;
    bool running_ = false;
};

} // namespace zrv
