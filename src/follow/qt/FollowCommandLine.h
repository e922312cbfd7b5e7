#pragma once

#include "FollowOptions.h"

#include <ProgramCommandLine.h>
#include <SettingsFile.h>

#include <QStringList>
#include <string>

namespace zrv {

// Reads zrvfollow's arguments under the programs' shared convention. Nothing here prints
// or exits: a usage error comes back as one sentence for ProgramCommandLine::answer.
class FollowCommandLine {
public:
    using Result = CommandLineResult<FollowOptions>;
    // What a capture hands over at once while the beat is followed.
    static constexpr int kBeatFragmentMs = 20;

    static Result parse(const QStringList& arguments); // arguments[0] is the program
    // The [zrvfollow] settings first, then args (without the program) over them.
    static Result parse(const SettingsFile::Result& settings, const std::vector<std::string>& args);
    static ProgramDescription description();
};

} // namespace zrv
