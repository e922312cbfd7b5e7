#pragma once

#include <functional>

namespace zrv {

// Hands one beat to the lighting desk.
class BeatSender {
public:
    virtual ~BeatSender() = default;
    // Looks for the desk afresh (it may have been started or closed since the last beat);
    // if it is found, runs whenFound (if given) and then posts it the beat without waiting. Returns
    // whether the desk was found.
    virtual bool postBeat(const std::function<void()>& whenFound) = 0;
};

} // namespace zrv
