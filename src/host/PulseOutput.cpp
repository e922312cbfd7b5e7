#include "PulseOutput.h"

#include <pulse/error.h>
#include <pulse/simple.h>

namespace zrv {

PulseOutput::~PulseOutput() { close(); }

void PulseOutput::close() {
    if (stream_) {
        pa_simple_drain(stream_, nullptr);
        pa_simple_free(stream_);
        stream_ = nullptr;
    }
}

std::string PulseOutput::open(int sampleRate, int channels) {
    if (stream_ && sampleRate == sampleRate_ && channels == channels_)
        return {};
    close();
    if (channels < 1 || channels > static_cast<int>(PA_CHANNELS_MAX))
        return "the sound server cannot play " + std::to_string(channels) + " channels";
    const pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(sampleRate),
                              static_cast<std::uint8_t>(channels)};
    const auto bytes = static_cast<std::uint32_t>(pa_usec_to_bytes(kBufferMs * 1000, &sampleFormat));
    const pa_buffer_attr attr{static_cast<std::uint32_t>(-1), bytes, static_cast<std::uint32_t>(-1),
                              static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1)};
    int error = 0;
    stream_ = pa_simple_new(nullptr, "vishost", PA_STREAM_PLAYBACK, nullptr, "Music", &sampleFormat,
                            nullptr, &attr, &error);
    if (!stream_)
        return pa_strerror(error);
    sampleRate_ = sampleRate;
    channels_ = channels;
    return {};
}

bool PulseOutput::write(std::span<const float> interleaved) {
    if (!stream_)
        return false;
    int error = 0;
    return pa_simple_write(stream_, interleaved.data(), interleaved.size_bytes(), &error) == 0;
}

std::int64_t PulseOutput::latencyUs() {
    if (!stream_)
        return 0;
    int error = 0;
    const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
    return latency == static_cast<pa_usec_t>(-1) ? 0 : static_cast<std::int64_t>(latency);
}

void PulseOutput::flush() {
    if (stream_)
        pa_simple_flush(stream_, nullptr);
}

} // namespace zrv
