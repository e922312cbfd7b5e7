#pragma once

#include "FollowOptions.h"

#include <QStringList>
#include <string>

namespace zrv {

// Reads zrvfollow's arguments with Qt's parser. Nothing here prints or exits: a usage
// error comes back as one sentence for the caller to show with the usage.
class FollowCommandLine {
public:
    struct Result {
        FollowOptions options;
        std::string error; // non-empty: a usage error
    };

    static Result parse(const QStringList& arguments); // arguments[0] is the program
    static std::string usage();
};

} // namespace zrv
