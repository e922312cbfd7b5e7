#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

namespace zrv {

// Where the spectrum's samples come from: the mono mix of what is audible right now.
// Samples are numbered from the first one ever kept, so a reader that remembers where it
// stopped can take exactly the ones that came since, however late it looks again.
// Read on the GUI thread while a worker thread fills it.
class AudioFeed {
public:
    virtual ~AudioFeed() = default;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // The number of the sample just after the newest audible one; none while nothing is
    // audible (stopped, paused, no sound yet).
    virtual std::optional<std::int64_t> heardEnd() const = 0;
    // Fills out with the samples just before endFrame; silence where none are kept.
    virtual void copyEndingAt(std::int64_t endFrame, std::span<float> out) const = 0;

    // The newest audible samples, oldest first; silence where there are none yet.
    void copyHeard(std::span<float> out) const {
        if (const auto end = heardEnd())
            copyEndingAt(*end, out);
        else
            std::fill(out.begin(), out.end(), 0.0f);
    }
};

} // namespace zrv
