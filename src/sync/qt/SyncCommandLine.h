#pragma once

#include "SyncOptions.h"

#include <ProgramCommandLine.h>

#include <QStringList>
#include <string>

namespace zrv {

// Reads zrvsync's arguments under the programs' shared convention. Nothing here prints or
// exits: a usage error comes back as one sentence for ProgramCommandLine::answer.
class SyncCommandLine {
public:
    using Result = CommandLineResult<SyncOptions>;

    static Result parse(const QStringList& arguments); // arguments[0] is the program
    static ProgramDescription description();
};

} // namespace zrv
