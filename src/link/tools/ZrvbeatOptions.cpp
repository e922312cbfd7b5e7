#include "ZrvbeatOptions.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace zrv {

namespace {

std::optional<std::uint32_t> parseNumber(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::variant<ZrvbeatOptions, std::string> ZrvbeatOptions::parse(std::span<char* const> args) {
    ZrvbeatOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        if (arg == "--print-time") {
            options.printTime = true;
            continue;
        }
        std::uint32_t* target = nullptr;
        std::string_view name;
        for (const auto& [option, field] :
             {std::pair{std::string_view("--count"), &options.count},
              std::pair{std::string_view("--interval"), &options.intervalMs}}) {
            if (arg == option || (arg.starts_with(option) && arg.substr(option.size(), 1) == "=")) {
                target = field;
                name = option;
            }
        }
        if (!target) {
            return "unknown option " + std::string(arg);
        }
        std::string_view value;
        if (arg.size() > name.size()) {
            value = arg.substr(name.size() + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return std::string(name) + " needs a number";
        }
        const auto number = parseNumber(value);
        if (!number) {
            return std::string(name) + " needs a whole number of 0 or more, not \"" +
                   std::string(value) + "\"";
        }
        // An hour apart is plenty for any test, and keeps the send schedule far from overflow.
        if (target == &options.intervalMs && *number > kMaxIntervalMs) {
            return "--interval takes at most " + std::to_string(kMaxIntervalMs) + " ms";
        }
        *target = *number;
    }
    return options;
}

const char* ZrvbeatOptions::usage() {
    return "Usage: zrvbeat [--count N] [--interval MS] [--print-time] [--help] [--version]\n"
           "Posts N beat messages (default 1), MS milliseconds apart (default 0), to the\n"
           "running ZRV-1200 Lighting Desk.\n"
           "  --print-time  print the CLOCK_MONOTONIC microseconds of each send, one a line\n"
           "Exit status: 0 all beats sent, 1 no desk window or a beat not taken, 2 bad options.\n";
}

} // namespace zrv
