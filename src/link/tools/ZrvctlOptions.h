#pragma once

#include "ProgramCommandLine.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zrv {

// The command line of zrvctl: COMMAND [WORD...] [--in MS] | -h | --help | --version
struct ZrvctlOptions {
    std::string command;               // the desk's text form, words joined by one blank
    std::optional<std::uint32_t> inMs; // a timed beat: due this long after sending

    static constexpr std::uint32_t kMaxInMs = 1000;

    static CommandLineResult<ZrvctlOptions> parse(std::span<char* const> args);
    static ProgramDescription description();
};

} // namespace zrv
