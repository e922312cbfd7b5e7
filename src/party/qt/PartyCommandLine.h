#pragma once

#include <ProgramCommandLine.h>

#include <string>
#include <vector>

namespace zrv {

// zrvparty's command line: which beat source runs beside the desk, and its arguments.
struct PartyOptions {
    std::string source = "vishost"; // a program installed beside zrvparty
    std::vector<std::string> sourceArguments;

    static ProgramDescription description();
    // args excludes the program name.
    static CommandLineResult<PartyOptions> parse(const std::vector<std::string>& args);
};

} // namespace zrv
