#pragma once

#include <functional>

namespace zrv {

// Hands one beat to the lighting desk.
class BeatSender {
public:
    virtual ~BeatSender() = default;
    // Finds the desk, whether it was started or closed since the last beat (or restarted);
    // if it is found, posts it the beat without waiting and then runs whenFound (if given).
    // Returns whether the desk was found.
    virtual bool postBeat(const std::function<void()>& whenFound) = 0;
};

} // namespace zrv
