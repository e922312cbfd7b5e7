#pragma once

#include "SyncOptions.h"

#include <ProgramCommandLine.h>
#include <SettingsFile.h>

#include <QStringList>
#include <string>

namespace zrv {

// Reads zrvsync's arguments under the programs' shared convention. Nothing here prints or
// exits: a usage error comes back as one sentence for ProgramCommandLine::answer.
class SyncCommandLine {
public:
    using Result = CommandLineResult<SyncOptions>;

    static Result parse(const QStringList& arguments); // arguments[0] is the program
    // The [zrvsync] settings first, then args (without the program) over them.
    static Result parse(const SettingsFile::Result& settings, const std::vector<std::string>& args);
    static ProgramDescription description();
};

} // namespace zrv
