#pragma once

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
};

} // namespace zrv
