#pragma once

#include "ReportSink.h"

#include <cstdio>
#include <string>
#include <vector>

namespace zrv {

// The sound sources a capture can listen to, as the sound server names them.
class SourceLister {
public:
    struct Source {
        std::string name;
        std::string description;
    };
    struct Result {
        std::vector<Source> sources;
        std::string error; // one sentence when the server could not be asked
    };

    static Result list();
    // What --list-sources prints: one source a line, its name and description separated by
    // a tab. False when the server could not be asked, said through report.
    static bool print(std::FILE* out, const ReportSink& report);
};

} // namespace zrv
