#pragma once

#include "OlaOutput.h"
#include "OutputPort.h"
#include "ParportOutput.h"
#include "ReportSink.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zrv {

// Turns the value of --output into a back end:
//   parport              the first parallel port (/dev/parport0)
//   parport:DEVICE       another ppdev device
//   trace:PATH           a line per port write appended to PATH (a file or a FIFO)
//   ola[:UNIVERSE[:CHANNEL]]  eight DMX slots from CHANNEL (1) of an OLA universe (1)
//   none                 no lights, monitor lamps only
// Problems opening a device are reported through the sink; the desk runs on regardless.
class OutputFactory {
public:
    // Either a back end or, for a value we cannot use, a sentence for the usage message.
    struct Result {
        std::unique_ptr<OutputPort> port;
        std::string usageError;
    };

    // defaultDevice is what "parport" and the default mode open; olad is asked on olaRpcPort.
    explicit OutputFactory(ReportSink report,
                           std::string defaultDevice = ParportOutput::kDefaultDevice,
                           std::uint16_t olaRpcPort = OlaPatch::kDefaultRpcPort);

    Result fromOption(std::string_view value) const;

    // Every value in order, as one back end; the first value we do not understand is the error.
    Result fromOptions(const std::vector<std::string>& values) const;

    // The universe and first slot of "ola[:UNIVERSE[:CHANNEL]]", or a sentence saying what is
    // wrong with it. Not an ola value at all: neither.
    struct OlaParse {
        std::optional<OlaPatch> patch;
        std::string error;
    };
    static OlaParse parseOla(std::string_view value);

    // No --output given: the parallel port if it can be used, else none after saying why.
    std::unique_ptr<OutputPort> fromDefault() const;

    static constexpr const char* kChoices =
        "parport, parport:DEVICE, trace:PATH, ola[:UNIVERSE[:CHANNEL]] or none";

private:
    // The result for a value we cannot use, decided without opening anything.
    static std::optional<Result> refusal(std::string_view value);

    ReportSink report_;
    std::string defaultDevice_;
    std::uint16_t olaRpcPort_;
};

} // namespace zrv
