#pragma once

#include "AudioOutput.h"

struct pa_simple;

namespace zrv {

// Plays to the default output through the PulseAudio client library (PipeWire serves
// the same), with a short buffer so the spectrum follows the sound closely.
class PulseOutput final : public AudioOutput {
public:
    static constexpr int kBufferMs = 50;

    PulseOutput() = default;
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    std::string open(int sampleRate, int channels) override;
    bool write(std::span<const float> interleaved) override;
    std::int64_t latencyUs() override;
    void flush() override;

private:
    void close();

    pa_simple* stream_ = nullptr;
    int sampleRate_ = 0;
    int channels_ = 0;
};

} // namespace zrv
