#pragma once

#include "ProgramCommandLine.h"

#include <string>
#include <vector>

namespace zrv {

// zrvdesk [--output parport[:DEVICE] | none | trace:PATH | ola[:UNIVERSE[:CHANNEL]]]...
//         [--patch FILE] | -h | --help | --version
struct DeskCommandLine {
    std::vector<std::string> outputs; // every --output, in the order given
    std::string patch;                // --patch: the fixture patch file of the ola outputs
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
