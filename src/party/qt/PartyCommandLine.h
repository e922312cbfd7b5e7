#pragma once

#include <ProgramCommandLine.h>
#include <SettingsFile.h>

#include <string>
#include <vector>

namespace zrv {

// zrvparty's command line: which beat source runs beside the desk, and its arguments.
struct PartyOptions {
    std::string source = "zrvfollow"; // a program installed beside zrvparty
    std::vector<std::string> sourceArguments;
    std::vector<std::string> deskArguments; // --output and --patch, handed to the desk

    static ProgramDescription description();
    // args excludes the program name.
    static CommandLineResult<PartyOptions> parse(const std::vector<std::string>& args);
    // The [zrvparty] settings first, then args over them.
    static CommandLineResult<PartyOptions> parse(const SettingsFile::Result& settings,
                                                 const std::vector<std::string>& args);
};

} // namespace zrv
