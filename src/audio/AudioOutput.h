#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zrv {

// Somewhere to play interleaved float samples. Used from one worker thread.
class AudioOutput {
public:
    // What a sound device can be asked to play at all; the client library asserts on
    // anything outside, so formats are checked before they get there.
    static constexpr int kMaxSampleRate = 384'000;
    static constexpr int kMaxChannels = 32;

    virtual ~AudioOutput() = default;
    // Why this format can never be played here (one phrase), or empty when it can.
    virtual std::string unplayable(int sampleRate, int channels) const {
        if (sampleRate < 1 || sampleRate > kMaxSampleRate)
            return "its sample rate of " + std::to_string(sampleRate) +
                   " Hz is beyond what a sound device plays (1 to " +
                   std::to_string(kMaxSampleRate) + " Hz)";
        if (channels < 1 || channels > kMaxChannels)
            return "its " + std::to_string(channels) +
                   " channels are more than a sound device plays";
        return {};
    }
    // Gets ready for this format (a no-op when it is the current one); returns an error
    // sentence, or an empty string when the output can play.
    virtual std::string open(int sampleRate, int channels) = 0;
    // Blocks until the samples are queued; false when the output has failed.
    virtual bool write(std::span<const float> interleaved) = 0;
    // How long until the last sample written is heard.
    virtual std::int64_t latencyUs() = 0;
    // Drops what is queued, for a pause or a jump.
    virtual void flush() = 0;
    // From any thread, when the player is closing: a write or open waiting on the device
    // returns soon, and later ones do not wait for it.
    virtual void interrupt() {}
};

} // namespace zrv
