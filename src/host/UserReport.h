#pragma once

#include <string>
#include <unistd.h>

namespace zrv {

// One sentence for the user on standard error, written in one piece so lines from the
// audio threads never interleave.
inline void reportToUser(const std::string& sentence) {
    const std::string line = "vishost: " + sentence + "\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

} // namespace zrv
