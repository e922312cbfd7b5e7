#pragma once

#include "AudioFeed.h"
#include "FramePacer.h"
#include "ModuleDriver.h"
#include "SpectrumAnalyzer.h"

#include <cstdint>
#include <vector>

namespace zrv {

// One run of a module: Init, then a frame every delay it asks for, with the spectrum of what is
// heard, then Quit. Each frame takes the newest samples from the feed, analyses them and
// hands them to Render on the thread that runs the scheduler.
class VisSession {
public:
    VisSession(VisModule& module, AudioFeed& feed, Scheduler& scheduler);
    ~VisSession();
    VisSession(const VisSession&) = delete;
    VisSession& operator=(const VisSession&) = delete;

    // Returns what Init returned; frames start only when that is 0.
    int start();
    // Stops the frames, then calls Quit; safe to call twice or without a start.
    void stop();
    void config() { driver_.config(); }
    std::uint64_t framesRendered() const { return frames_; }

private:
    Millis renderFrame();

    AudioFeed& feed_;
    ModuleDriver driver_;
    SpectrumAnalyzer analyzer_;
    FramePacer pacer_;
    std::vector<float> samples_;
    std::uint64_t frames_ = 0;
};

} // namespace zrv
