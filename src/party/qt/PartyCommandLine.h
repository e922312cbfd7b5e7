#pragma once

#include <ProgramCommandLine.h>

#include <string>
#include <variant>
#include <vector>

namespace zrv {

// zrvparty's command line: which beat source runs beside the desk, and its arguments.
struct PartyOptions {
    ProgramCommandLine::Request request = ProgramCommandLine::Request::Run;
    std::string source = "vishost"; // a program installed beside zrvparty
    std::vector<std::string> sourceArguments;

    static ProgramDescription description();
    // args excludes the program name. A string is a usage error, one sentence.
    static std::variant<PartyOptions, std::string> parse(const std::vector<std::string>& args);
};

} // namespace zrv
