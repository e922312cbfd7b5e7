#include "OutputFactory.h"

#include "Decimal.h"
#include "MultiOutput.h"
#include "NullOutput.h"
#include "TraceOutput.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace zrv {

namespace {

constexpr std::string_view kParportPrefix = "parport:";
constexpr std::string_view kTracePrefix = "trace:";
constexpr std::string_view kOla = "ola";
constexpr std::string_view kOlaPrefix = "ola:";

ParsedOutput unknown(std::string_view value) {
    return {std::nullopt,
            "Unknown output \"" + std::string(value) + "\"; use " + OutputFactory::kChoices + "."};
}

ParsedOutput parseOla(std::string_view value) {
    const std::string bad = "Bad output \"" + std::string(value) + "\": ";
    OutputChoice choice;
    choice.kind = OutputChoice::Kind::Ola;
    if (value == kOla) {
        return {choice, {}};
    }
    choice.olaAddressGiven = true;
    const std::string_view rest = value.substr(kOlaPrefix.size());
    const std::size_t colon = rest.find(':');
    const std::string_view universeText = rest.substr(0, colon);
    const std::optional<std::string_view> channelText =
        colon == std::string_view::npos ? std::nullopt : std::optional(rest.substr(colon + 1));
    if (channelText && channelText->find(':') != std::string_view::npos) {
        return {std::nullopt, bad + "use ola, ola:UNIVERSE or ola:UNIVERSE:CHANNEL."};
    }
    const auto universe = decimal(universeText);
    if (!universe || *universe < 1 || *universe > DmxPatch::kLastUniverse) {
        return {std::nullopt, bad + "the universe must be a number from 1 to " +
                                  std::to_string(DmxPatch::kLastUniverse) + "."};
    }
    choice.universe = static_cast<unsigned>(*universe);
    if (channelText) {
        const auto channel = decimal(*channelText);
        if (!channel || *channel < 1 || *channel > OutputChoice::kLastFirstChannel) {
            return {std::nullopt, bad + "the first channel must be a number from 1 to " +
                                      std::to_string(OutputChoice::kLastFirstChannel) +
                                      ", so that all eight channels fit in the universe's 512."};
        }
        choice.firstChannel = static_cast<unsigned>(*channel);
    }
    return {choice, {}};
}

} // namespace

ParsedOutput OutputChoice::parse(std::string_view value) {
    OutputChoice choice;
    if (value == "none") {
        return {choice, {}};
    }
    if (value == "parport") {
        choice.kind = Kind::Parport;
        return {choice, {}};
    }
    for (const auto& [prefix, kind] :
         {std::pair(kParportPrefix, Kind::Parport), std::pair(kTracePrefix, Kind::Trace)}) {
        if (value.starts_with(prefix) && value.size() > prefix.size()) {
            choice.kind = kind;
            choice.path = std::string(value.substr(prefix.size()));
            return {choice, {}};
        }
    }
    if (value == kOla || value.starts_with(kOlaPrefix)) {
        return parseOla(value);
    }
    return unknown(value);
}

OutputFactory::OutputFactory(ReportSink report, std::string defaultDevice, std::uint16_t olaRpcPort,
                             std::optional<DmxPatch> patch)
    : report_(std::move(report)), defaultDevice_(std::move(defaultDevice)), olaRpcPort_(olaRpcPort),
      patch_(std::move(patch)) {}

OutputFactory::Result OutputFactory::fromOptions(const std::vector<std::string>& values) const {
    std::vector<OutputChoice> choices;
    for (const std::string& value : values) {
        auto parsed = OutputChoice::parse(value);
        if (!parsed.choice) {
            return {nullptr, std::move(parsed.error), {}};
        }
        if (patch_ && parsed.choice->olaAddressGiven) {
            return {
                nullptr,
                "Bad output \"" + value +
                    "\": the patch file names the universes, so use plain --output ola with it.",
                {}};
        }
        choices.push_back(std::move(*parsed.choice));
    }
    const bool anyOla = std::any_of(choices.begin(), choices.end(), [](const OutputChoice& c) {
        return c.kind == OutputChoice::Kind::Ola;
    });
    if (patch_ && !anyOla) {
        return {nullptr, "A patch file drives DMX through olad; add --output ola to use it.", {}};
    }
    if (choices.empty()) {
        return {fromDefault(), {}, {}};
    }
    std::vector<std::unique_ptr<OutputPort>> ports;
    for (const OutputChoice& choice : choices) {
        Result opened = open(choice);
        if (!opened.port) {
            return opened;
        }
        ports.push_back(std::move(opened.port));
    }
    if (ports.size() == 1) {
        return {std::move(ports.front()), {}, {}};
    }
    return {std::make_unique<MultiOutput>(std::move(ports)), {}, {}};
}

OutputFactory::Result OutputFactory::open(const OutputChoice& choice) const {
    switch (choice.kind) {
    case OutputChoice::Kind::None:
        return {std::make_unique<NullOutput>(), {}, {}};
    case OutputChoice::Kind::Parport:
        return {std::make_unique<ParportOutput>(choice.path.empty() ? defaultDevice_ : choice.path,
                                                report_),
                {},
                {}};
    case OutputChoice::Kind::Trace: {
        auto trace = std::make_unique<TraceOutput>(choice.path, report_);
        // The user asked for this record of the run; a run without it is no use to them.
        if (!trace->openError().empty()) {
            return {nullptr, {}, trace->openError()};
        }
        return {std::move(trace), {}, {}};
    }
    case OutputChoice::Kind::Ola:
        return {std::make_unique<OlaOutput>(
                    patch_ ? *patch_ : DmxPatch::plain(choice.universe, choice.firstChannel),
                    olaRpcPort_, report_),
                {},
                {}};
    }
    return {};
}

std::unique_ptr<OutputPort> OutputFactory::fromDefault() const {
    auto parport = std::make_unique<ParportOutput>(defaultDevice_, report_);
    if (parport->isOpen()) {
        return parport;
    }
    return std::make_unique<NullOutput>();
}

OutputFactory::RpcPort OutputFactory::olaRpcPort(const char* setting) {
    if (!setting || !*setting) {
        return {};
    }
    const auto port = decimal(setting);
    if (!port || *port < 1 || *port > std::numeric_limits<std::uint16_t>::max()) {
        return {OlaOutput::kDefaultRpcPort,
                "ZRV_OLA_RPC_PORT is \"" + std::string(setting) +
                    "\", which is no port: set it to olad's RPC port, a number from 1 to 65535, "
                    "or unset it for olad's default 9010."};
    }
    return {static_cast<std::uint16_t>(*port), {}};
}

} // namespace zrv
