#include "OscControls.h"

#include "Words.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <strings.h>

namespace zrv {

namespace {

using Kind = OscRequest::Kind;

bool same(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A text from outside, quoted in a sentence: short and printable whatever was sent.
std::string quoted(std::string_view text) {
    return quotedWord(text, '\'', 32);
}

std::string shown(const OscArgument& argument) {
    struct {
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(double v) const {
            char text[32];
            std::snprintf(text, sizeof text, "%g", v);
            return text;
        }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(const std::string& v) const { return "the text " + quoted(v); }
        std::string operator()(OscNoValue) const { return "no value"; }
        std::string operator()(OscOther v) const {
            return std::string("a value of type '") + v.type + "'";
        }
    } show;
    return std::visit(show, argument);
}

std::optional<double> numberOf(const OscArgument& argument) {
    if (const auto* i = std::get_if<std::int64_t>(&argument))
        return double(*i);
    if (const auto* d = std::get_if<double>(&argument))
        return *d;
    if (const auto* b = std::get_if<bool>(&argument))
        return *b ? 1.0 : 0.0;
    return std::nullopt;
}

// The whole number a value stands for; floats from a tablet's fader are never exact.
std::optional<long long> wholeNumberOf(const OscArgument& argument) {
    const auto n = numberOf(argument);
    if (!n || !std::isfinite(*n) || std::fabs(*n) > 1e9)
        return std::nullopt;
    const double rounded = std::round(*n);
    if (std::fabs(*n - rounded) > 1e-3)
        return std::nullopt;
    return static_cast<long long>(rounded);
}

// The values that arrived, a nil or impulse counting as none.
std::vector<const OscArgument*> valuesOf(const OscMessage& message) {
    std::vector<const OscArgument*> values;
    for (const auto& a : message.arguments)
        if (!std::holds_alternative<OscNoValue>(a))
            values.push_back(&a);
    return values;
}

OscRequest refused(const OscMessage& message, const std::string& what) {
    return {Kind::Refused, {}, 0, quoted(message.address) + " " + what};
}

OscRequest command(DeskCommand c) {
    return {Kind::Command, c, 0, {}};
}

// A button: no value or 1 is the press, 0 the release.
OscRequest button(const OscMessage& message, DeskCommand press, std::optional<DeskCommand> release,
                  bool needsValue) {
    const auto values = valuesOf(message);
    if (values.empty() && !needsValue)
        return command(press);
    const char* takes = "takes 1 (press) or 0 (release)";
    if (values.size() != 1)
        return refused(message, std::string(takes) + ", one value");
    const auto n = wholeNumberOf(*values[0]);
    if (n == 1)
        return command(press);
    if (n == 0)
        return release ? command(*release) : OscRequest{Kind::Ignored, {}, 0, {}};
    return refused(message, std::string(takes) + ", not " + shown(*values[0]));
}

OscRequest valued(const OscMessage& message, DeskCommand::Kind kind) {
    const auto values = valuesOf(message);
    const int top = DeskCommand::maxValue(kind);
    const std::string takes = "takes a whole number from 0 to " + std::to_string(top);
    if (values.size() != 1)
        return refused(message, takes + ", one value");
    const auto n = wholeNumberOf(*values[0]);
    if (!n || *n < 0 || *n > top)
        return refused(message, takes + ", not " + shown(*values[0]));
    return command(DeskCommand{kind, static_cast<std::uint8_t>(*n)});
}

OscRequest subscription(const OscMessage& message, Kind kind) {
    const auto values = valuesOf(message);
    if (values.empty())
        return {kind, {}, 0, {}};
    const char* takes = "takes the port to send to (1 to 65535), or nothing for the port it "
                        "comes from";
    const auto n = values.size() == 1 ? wholeNumberOf(*values[0]) : std::nullopt;
    if (!n || *n < 1 || *n > 65535)
        return refused(message, std::string(takes) + ", not " +
                                    (values.size() == 1 ? shown(*values[0]) : "several values"));
    return {kind, {}, static_cast<int>(*n), {}};
}

} // namespace

OscRequest interpretOscMessage(const OscMessage& message) {
    const std::string_view address = message.address;
    if (address.substr(0, kOscPrefix.size()) != kOscPrefix)
        return refused(message, "is no address of the desk, which all start with /zrv/");
    const std::string_view name = address.substr(kOscPrefix.size());

    for (const auto& a : message.arguments)
        if (std::holds_alternative<OscOther>(a) || std::holds_alternative<std::string>(a))
            return refused(message, "takes numbers, not " + shown(a));

    if (same(name, "flash") || same(name, "Button25"))
        return button(message, DeskCommand::flash(true), DeskCommand::flash(false), true);
    if (auto click = DeskCommand::clickOf(name); click && name.find('/') == name.npos)
        return button(message, *click, std::nullopt, false);
    if (same(name, "follow"))
        return button(message, DeskCommand::follow(), std::nullopt, false);
    if (same(name, "beat"))
        return button(message, DeskCommand::beat(), std::nullopt, false);
    if (same(name, "program"))
        return valued(message, DeskCommand::Kind::Program);
    if (same(name, "speed"))
        return valued(message, DeskCommand::Kind::Speed);
    if (same(name, "audio"))
        return valued(message, DeskCommand::Kind::AudioMode);
    if (same(name, "subscribe"))
        return subscription(message, Kind::Subscribe);
    if (same(name, "unsubscribe"))
        return subscription(message, Kind::Unsubscribe);
    return refused(message, "is no control of the desk");
}

} // namespace zrv
