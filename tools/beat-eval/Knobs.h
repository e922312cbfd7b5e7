#pragma once

#include <cstdio>
#include <map>
#include <span>
#include <string>

namespace zrv::bench {

// A trial tool's settings on its command line, NAME=VALUE each, into the knob of that name.
// False, having said which, at the first argument that names no knob.
inline bool setKnobs(const char* tool, std::span<char* const> args,
                     const std::map<std::string, double*>& knobs) {
    for (const char* given : args) {
        const std::string arg = given;
        const auto eq = arg.find('=');
        const auto knob = knobs.find(arg.substr(0, eq));
        if (eq == std::string::npos || knob == knobs.end()) {
            std::fprintf(stderr, "%s: unknown setting %s\n", tool, given);
            return false;
        }
        *knob->second = std::stod(arg.substr(eq + 1));
    }
    return true;
}

} // namespace zrv::bench
