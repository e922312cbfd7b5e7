#pragma once

#include "HostOptions.h"
#include "ProgramCommandLine.h"
#include "SettingsFile.h"

#include <string>
#include <vector>

namespace zrv {

// Reads vishost's arguments. Nothing here prints or exits: a bad argument comes back
// as one sentence for the caller to show with the usage.
class CommandLine {
public:
    using Result = CommandLineResult<HostOptions>;

    static Result parse(const std::vector<std::string>& arguments);
    // The [vishost] settings first, then arguments over them.
    static Result parse(const SettingsFile::Result& settings,
                        const std::vector<std::string>& arguments);
    static ProgramDescription description();
};

} // namespace zrv
