#pragma once

#include "ProgramCommandLine.h"

#include <optional>
#include <string>
#include <vector>

namespace zrv {

// zrvdesk [--output parport[:DEVICE] | none | trace:PATH] | -h | --help | --version
struct DeskCommandLine {
    std::optional<std::string> output;
    bool help = false;
    bool version = false;
    bool manPage = false;
    std::string error; // not empty: a usage error, exit status 2

    static DeskCommandLine parse(const std::vector<std::string>& args);
    static ProgramDescription description();
    // Prints help, version, manual page or the usage error; -1 when the desk should run.
    static int answer(const DeskCommandLine& options);
};

} // namespace zrv
