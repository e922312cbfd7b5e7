#pragma once

#include <span>

namespace zrv {

// Where the spectrum's samples come from: the mono mix of what is audible right now.
// Read on the GUI thread while a worker thread fills it.
class AudioFeed {
public:
    virtual ~AudioFeed() = default;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // The newest audible samples, oldest first; silence where there are none yet.
    virtual void copyHeard(std::span<float> out) const = 0;
};

} // namespace zrv
