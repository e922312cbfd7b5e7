#pragma once

#include "vis_contract.h"

#include "MonotonicTime.h"

#include <cstdint>
#include <span>

namespace zrv {

// Drives one module record through its lifecycle in the order plug-ins rely on:
// Init once, Render again and again, Quit last with nothing after it; Config whenever
// the user asks. Fills the player's side of the record before each call that reads it.
class ModuleDriver {
public:
    explicit ModuleDriver(VisModule& module);
    ModuleDriver(const ModuleDriver&) = delete;
    ModuleDriver& operator=(const ModuleDriver&) = delete;

    void setAudioFormat(int sampleRate, int channelCount);
    // Returns what Init returned; 0 means the module runs.
    int init();
    bool running() const { return running_; }
    // Hands the module one frame: the spectrum for every channel it asks for and, if it
    // wants one, the waveform of the newest samples. Returns the delay it asks for next.
    Millis render(std::span<const std::uint8_t> spectrum, std::span<const float> newestSamples);
    void config();
    // Calls Quit once if Init succeeded; harmless otherwise.
    void quit();
    int delayMs() const { return module_.delayMs; }

private:
    VisModule& module_;
    bool running_ = false;
};

} // namespace zrv
