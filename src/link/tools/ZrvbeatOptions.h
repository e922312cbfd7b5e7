#pragma once

#include "ProgramCommandLine.h"

#include <cstdint>
#include <span>
#include <string>

namespace zrv {

// The command line of zrvbeat: [--count N] [--interval MS] [--print-time] | -h | --help | --version
struct ZrvbeatOptions {
    std::uint32_t count = 1;
    std::uint32_t intervalMs = 0;
    bool printTime = false;

    static constexpr std::uint32_t kMaxIntervalMs = 3'600'000;

    // The options beside the convention's request or a usage error. args excludes the
    // program name.
    static CommandLineResult<ZrvbeatOptions> parse(std::span<char* const> args);
    static ProgramDescription description();
};

} // namespace zrv
