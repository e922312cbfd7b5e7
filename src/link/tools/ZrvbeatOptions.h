#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace zrv {

// The command line of zrvbeat: [--count N] [--interval MS] [--print-time] [--help] [--version]
struct ZrvbeatOptions {
    std::uint32_t count = 1;
    std::uint32_t intervalMs = 0;
    bool printTime = false;
    bool help = false;
    bool version = false;

    static constexpr std::uint32_t kMaxIntervalMs = 3'600'000;

    // The options, or a sentence saying what is wrong with them. args excludes the program name.
    static std::variant<ZrvbeatOptions, std::string> parse(std::span<char* const> args);
    static const char* usage();
};

} // namespace zrv
