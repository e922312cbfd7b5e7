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

ProgramDescription ZrvbeatOptions::description() {
    ProgramDescription d;
    d.name = "zrvbeat";
    d.summary = "send beats to the ZRV-1200 lighting desk";
    d.synopsis = {"[--count N] [--interval MS] [--print-time]"};
    d.description =
        "Posts N beat messages, MS milliseconds apart, to the running ZRV-1200 Lighting Desk\n"
        "(zrvdesk), exactly as the beat-detection plug-in does. Handy for scripts, foot\n"
        "switches, MIDI glue and for trying the desk's audio modes without music.";
    d.options = {
        {{"count"}, "N", "send N beats (default 1); 0 only checks that a desk runs"},
        {{"interval"}, "MS", "wait MS milliseconds between beats (default 0, at most 3600000)"},
        {{"print-time"}, "", "print the CLOCK_MONOTONIC microseconds of each send, one a line"},
    };
    d.exitStatuses = {"0  every beat was sent", "1  no desk window, or a beat was not taken",
                      "2  a mistake on the command line"};
    d.seeAlso = "zrvdesk(1), vishost(1), zrvfollow(1), zrvsync(1), zrvparty(1)";
    return d;
}

CommandLineResult<ZrvbeatOptions> ZrvbeatOptions::parse(std::span<char* const> args) {
    ProgramCommandLine cli(description());
    CommandLineResult<ZrvbeatOptions> result;
    result.asked = cli.parse(std::vector<std::string>(args.begin(), args.end()));
    if (!result.asked.error.empty() || result.asked.request != ProgramCommandLine::Request::Run) {
        return result;
    }
    const QCommandLineParser& words = cli.parser();
    if (!words.positionalArguments().isEmpty()) {
        result.asked.error = "unexpected argument '" +
                             words.positionalArguments().front().toStdString() +
                             "'; zrvbeat takes options only.";
        return result;
    }
    ZrvbeatOptions& options = result.options;
    options.printTime = words.isSet("print-time");
    for (const auto& [name, field] : {std::pair{std::string("count"), &options.count},
                                      std::pair{std::string("interval"), &options.intervalMs}}) {
        if (!words.isSet(QString::fromStdString(name))) {
            continue;
        }
        const std::string value = words.value(QString::fromStdString(name)).toStdString();
        const auto number = parseNumber(value);
        if (!number) {
            result.asked.error =
                "--" + name + " needs a whole number of 0 or more, not \"" + value + "\".";
            return result;
        }
        // An hour apart is plenty for any test, and keeps the send schedule far from overflow.
        if (field == &options.intervalMs && *number > kMaxIntervalMs) {
            result.asked.error =
                "--interval takes at most " + std::to_string(kMaxIntervalMs) + " ms.";
            return result;
        }
        *field = *number;
    }
    return result;
}

} // namespace zrv
