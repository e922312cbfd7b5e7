#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zrv {

// Somewhere to play interleaved float samples. Used from one worker thread.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Gets ready for this format (a no-op when it is the current one); returns an error
    // sentence, or an empty string when the output can play.
    virtual std::string open(int sampleRate, int channels) = 0;
    // Blocks until the samples are queued; false when the output has failed.
    virtual bool write(std::span<const float> interleaved) = 0;
    // How long until the last sample written is heard.
    virtual std::int64_t latencyUs() = 0;
    // Drops what is queued, for a pause or a jump.
    virtual void flush() = 0;
};

} // namespace zrv
