#pragma once

#include <string>
#include <vector>

namespace zrv {

// What the command line asks zrvfollow to do.
struct FollowOptions {
    enum class Action { Run, Detect, Help, Version, ManPage };
    enum class Audio { Default, Capture, Play };

    Action action = Action::Run;
    Audio audio = Audio::Default;
    std::string captureSource; // empty: the monitor of the default output
    std::vector<std::string> files;
    bool demo = false;
    std::string detectFile;
};

} // namespace zrv
