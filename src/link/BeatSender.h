#pragma once

#include "MonotonicTime.h"

#include <functional>

namespace zrv {

// Hands one beat to the lighting desk. Threads: one thread at a time (a sender keeps the
// desk's socket between beats); the plug-in's render thread, a program's loop.
class BeatSender {
public:
    virtual ~BeatSender() = default;
    // Finds the desk, whether it was started or closed since the last beat (or restarted);
    // if it is found, posts it the beat without waiting and then runs whenFound (if given).
    // Returns whether the desk was found.
    virtual bool postBeat(const std::function<void()>& whenFound) = 0;
    // The same for a beat that falls at due: the desk writes its step at that moment. A
    // sender that cannot carry the moment posts the beat at once.
    virtual bool postBeatAt(MonoTime due, const std::function<void()>& whenFound) {
        (void)due;
        return postBeat(whenFound);
    }
};

// How long before its moment a source sends a beat it knows the time of: more than the desk
// needs to work out the step, well under a beat at any tempo.
inline constexpr Micros kTimedBeatLead{12000};

} // namespace zrv
