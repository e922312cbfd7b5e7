#pragma once

#include <cstdint>
#include <span>

namespace zrv {

// Interleaved float samples from one track, read front to back.
class SampleStream {
public:
    static constexpr std::int64_t kEndless = -1;

    virtual ~SampleStream() = default;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // Frames in the track, or kEndless.
    virtual std::int64_t lengthFrames() const = 0;
    // Fills whole frames; returns how many, 0 at the end.
    virtual std::size_t read(std::span<float> interleaved) = 0;
    virtual void seek(std::int64_t frame) = 0;
    virtual std::int64_t positionFrames() const = 0;
};

} // namespace zrv
