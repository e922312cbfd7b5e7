#pragma once

#include "MonotonicTime.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

namespace zrv {

// The mono samples a player handed its output, each with the moment it will be heard, for
// a listener that must hear every sample exactly once, however early or late it looks.
// Nothing is kept until a listener asks for it with listen(). The player adds from its
// thread; the listener takes from its own.
class PlayedSamples {
public:
    // At most this much waits for a listener that stopped taking; older samples are dropped.
    static constexpr double kMostKeptSeconds = 2.0;

    void listen() { listening_ = true; }

    // These samples were handed to the output; the last of them is heard at lastHeardAt.
    void add(std::span<const float> mono, int sampleRate, MonoTime lastHeardAt);
    // The output dropped what it had queued (a pause, a jump): what is not heard by now
    // never will be.
    void dropUnheard(MonoTime now);
    // Whether the output is idle: nothing added since the start or the last drop. A player
    // that is merely late with its next chunk is not idle.
    bool idle();

    struct Taken {
        int sampleRate = 0;
        std::size_t frames = 0;
    };
    // Appends to out every sample heard by now and not taken before, oldest first. A take
    // holds one sample rate: a later rate waits for the next take.
    Taken takeHeard(MonoTime now, std::vector<float>& out);

private:
    struct Chunk {
        std::vector<float> samples;
        int sampleRate;
        MonoTime lastHeardAt;
        std::size_t taken = 0;

        // How many of the samples are heard by then.
        std::size_t heardBy(MonoTime then) const;
    };

    std::atomic<bool> listening_{false};
    std::mutex mutex_;
    std::deque<Chunk> chunks_;
    std::size_t keptFrames_ = 0;
    bool idle_ = true;
};

} // namespace zrv
