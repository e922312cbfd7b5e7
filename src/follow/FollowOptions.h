#pragma once

#include "Follower.h"

#include <AudioOptions.h>
#include <ClockOutputs.h>
#include <MonotonicTime.h>

#include <string>

namespace zrv {

// What the command line asks zrvfollow to do.
struct FollowOptions {
    enum class Action { Run, Detect, ListSources };

    Action action = Action::Run;
    AudioOptions audio; // what to follow
    std::string detectFile;
    Follower::What follow = Follower::What::Beats;
    ClockOutputOptions passOn; // --midi-clock[=PORT], --link
    Micros ahead{0};           // --ahead MS
};

} // namespace zrv
