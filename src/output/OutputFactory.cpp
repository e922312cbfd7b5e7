#include "OutputFactory.h"

#include "NullOutput.h"
#include "TraceOutput.h"

#include <utility>

namespace zrv {

namespace {

constexpr std::string_view kParportPrefix = "parport:";
constexpr std::string_view kTracePrefix = "trace:";

OutputFactory::Result usage(std::string_view value) {
    return {nullptr,
            "Unknown output \"" + std::string(value) + "\"; use " + OutputFactory::kChoices + "."};
}

} // namespace

OutputFactory::OutputFactory(ReportSink report, std::string defaultDevice)
    : report_(std::move(report)), defaultDevice_(std::move(defaultDevice)) {}

OutputFactory::Result OutputFactory::fromOption(std::string_view value) const {
    if (value == "none") {
        return {std::make_unique<NullOutput>(), {}};
    }
    if (value == "parport") {
        return {std::make_unique<ParportOutput>(defaultDevice_, report_), {}};
    }
    if (value.starts_with(kParportPrefix) && value.size() > kParportPrefix.size()) {
        return {std::make_unique<ParportOutput>(std::string(value.substr(kParportPrefix.size())),
                                                report_),
                {}};
    }
    if (value.starts_with(kTracePrefix) && value.size() > kTracePrefix.size()) {
        return {
            std::make_unique<TraceOutput>(std::string(value.substr(kTracePrefix.size())), report_),
            {}};
    }
    return usage(value);
}

std::unique_ptr<OutputPort> OutputFactory::fromDefault() const {
    auto parport = std::make_unique<ParportOutput>(defaultDevice_, report_);
    if (parport->isOpen()) {
        return parport;
    }
    return std::make_unique<NullOutput>();
}

} // namespace zrv
