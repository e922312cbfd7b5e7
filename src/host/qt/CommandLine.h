#pragma once

#include "HostOptions.h"
#include "ProgramCommandLine.h"

#include <string>
#include <vector>

namespace zrv {

// Reads vishost's arguments. Nothing here prints or exits: a bad argument comes back
// as one sentence for the caller to show with the usage.
class CommandLine {
public:
    using Result = CommandLineResult<HostOptions>;

    static Result parse(const std::vector<std::string>& arguments);
    static ProgramDescription description();
};

} // namespace zrv
