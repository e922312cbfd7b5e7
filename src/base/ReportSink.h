#pragma once

#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>

namespace zrv {

// Where a back end tells the user, in one sentence without a trailing newline,
// why something it was asked to do cannot be done. The program decides where that goes.
using ReportSink = std::function<void(const std::string&)>;

// Where the programs send it: "<program>: <sentence>" on standard error, written in one
// piece so lines from several threads never interleave.
inline void reportOnStandardError(std::string_view program, const std::string& sentence) {
    const std::string line = std::string(program) + ": " + sentence + "\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

} // namespace zrv
