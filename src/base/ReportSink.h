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
// piece so lines from several threads never interleave. On a terminal the line the cursor
// stands on is cleared first: it may hold a status line (StatusLine), ours or that of a
// program sharing the terminal, which the sentence would otherwise run on from.
inline void reportOnStandardError(std::string_view program, const std::string& sentence) {
    std::string line = ::isatty(STDERR_FILENO) == 1 ? "\r\033[K" : "";
    line += program;
    line += ": ";
    line += sentence;
    line += '\n';
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

} // namespace zrv
