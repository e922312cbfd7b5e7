#pragma once

#include "ProgramCommandLine.h"

#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace zrv {

// The command line of zrvbeat: [--count N] [--interval MS] [--print-time] | -h | --help | --version
struct ZrvbeatOptions {
    std::uint32_t count = 1;
    std::uint32_t intervalMs = 0;
    bool printTime = false;
    ProgramCommandLine::Request request = ProgramCommandLine::Request::Run;

    static constexpr std::uint32_t kMaxIntervalMs = 3'600'000;

    // The options, or a sentence saying what is wrong with them. args excludes the program name.
    static std::variant<ZrvbeatOptions, std::string> parse(std::span<char* const> args);
    static ProgramDescription description();
};

} // namespace zrv
