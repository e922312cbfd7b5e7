#pragma once

#include <AudioOptions.h>

#include <optional>
#include <string>

namespace zrv {

// What the command line asks vishost to do.
struct HostOptions {
    enum class Action { Run, ListSources };

    Action action = Action::Run;
    AudioOptions audio;
    std::optional<std::string> pluginPath;
};

} // namespace zrv
