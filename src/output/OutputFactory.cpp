#include "OutputFactory.h"

#include "MultiOutput.h"
#include "NullOutput.h"
#include "TraceOutput.h"

#include <cassert>
#include <charconv>
#include <limits>
#include <utility>

namespace zrv {

namespace {

constexpr std::string_view kParportPrefix = "parport:";
constexpr std::string_view kTracePrefix = "trace:";
constexpr std::string_view kOla = "ola";
constexpr std::string_view kOlaPrefix = "ola:";

// Plain decimal digits only: no sign, no blanks, no hex.
std::optional<unsigned long> decimal(std::string_view text) {
    unsigned long number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return number;
}

OutputFactory::Result usage(std::string_view value) {
    return {nullptr,
            "Unknown output \"" + std::string(value) + "\"; use " + OutputFactory::kChoices + "."};
}

} // namespace

OutputFactory::OutputFactory(ReportSink report, std::string defaultDevice, std::uint16_t olaRpcPort)
    : report_(std::move(report)), defaultDevice_(std::move(defaultDevice)),
      olaRpcPort_(olaRpcPort) {}

OutputFactory::OlaParse OutputFactory::parseOla(std::string_view value) {
    if (value == kOla) {
        return {OlaPatch{}, {}};
    }
    if (!value.starts_with(kOlaPrefix)) {
        return {};
    }
    const std::string bad = "Bad output \"" + std::string(value) + "\": ";
    std::string_view rest = value.substr(kOlaPrefix.size());
    const std::size_t colon = rest.find(':');
    const std::string_view universeText = rest.substr(0, colon);
    const std::optional<std::string_view> channelText =
        colon == std::string_view::npos ? std::nullopt : std::optional(rest.substr(colon + 1));
    if (channelText && channelText->find(':') != std::string_view::npos) {
        return {std::nullopt, bad + "use ola, ola:UNIVERSE or ola:UNIVERSE:CHANNEL."};
    }
    constexpr unsigned long kLastUniverse = std::numeric_limits<unsigned>::max();
    const auto universe = decimal(universeText);
    if (!universe || *universe < 1 || *universe > kLastUniverse) {
        return {std::nullopt, bad + "the universe must be a number from 1 to " +
                                  std::to_string(kLastUniverse) + "."};
    }
    OlaPatch patch;
    patch.universe = static_cast<unsigned>(*universe);
    if (channelText) {
        const auto channel = decimal(*channelText);
        if (!channel || *channel < 1 || *channel > OlaPatch::kLastFirstChannel) {
            return {std::nullopt, bad + "the first channel must be a number from 1 to " +
                                      std::to_string(OlaPatch::kLastFirstChannel) +
                                      ", so that all eight channels fit in the universe's 512."};
        }
        patch.firstChannel = static_cast<unsigned>(*channel);
    }
    return {patch, {}};
}

std::optional<OutputFactory::Result> OutputFactory::refusal(std::string_view value) {
    const bool known =
        value == "none" || value == "parport" ||
        (value.starts_with(kParportPrefix) && value.size() > kParportPrefix.size()) ||
        (value.starts_with(kTracePrefix) && value.size() > kTracePrefix.size());
    if (known) {
        return std::nullopt;
    }
    const OlaParse ola = parseOla(value);
    if (ola.patch) {
        return std::nullopt;
    }
    if (!ola.error.empty()) {
        return Result{nullptr, ola.error};
    }
    return usage(value);
}

OutputFactory::Result OutputFactory::fromOption(std::string_view value) const {
    if (auto refused = refusal(value)) {
        return std::move(*refused);
    }
    if (value == "none") {
        return {std::make_unique<NullOutput>(), {}};
    }
    if (value == "parport") {
        return {std::make_unique<ParportOutput>(defaultDevice_, report_), {}};
    }
    if (value.starts_with(kParportPrefix)) {
        return {std::make_unique<ParportOutput>(std::string(value.substr(kParportPrefix.size())),
                                                report_),
                {}};
    }
    if (value.starts_with(kTracePrefix)) {
        return {
            std::make_unique<TraceOutput>(std::string(value.substr(kTracePrefix.size())), report_),
            {}};
    }
    OlaPatch patch = *parseOla(value).patch;
    patch.rpcPort = olaRpcPort_;
    return {std::make_unique<OlaOutput>(patch, report_), {}};
}

OutputFactory::Result OutputFactory::fromOptions(const std::vector<std::string>& values) const {
    assert(!values.empty());
    // Refuse a bad value before any device is opened or olad is asked.
    for (const std::string& value : values) {
        if (auto refused = refusal(value)) {
            return std::move(*refused);
        }
    }
    if (values.size() == 1) {
        return fromOption(values.front());
    }
    std::vector<std::unique_ptr<OutputPort>> ports;
    for (const std::string& value : values) {
        ports.push_back(fromOption(value).port);
    }
    return {std::make_unique<MultiOutput>(std::move(ports)), {}};
}

std::unique_ptr<OutputPort> OutputFactory::fromDefault() const {
    auto parport = std::make_unique<ParportOutput>(defaultDevice_, report_);
    if (parport->isOpen()) {
        return parport;
    }
    return std::make_unique<NullOutput>();
}

} // namespace zrv
