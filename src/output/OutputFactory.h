#pragma once

#include "DmxPatch.h"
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

// One value of --output, read:
//   parport              the first parallel port (/dev/parport0)
//   parport:DEVICE       another ppdev device
//   trace:PATH           a line per port write appended to PATH (a file or a FIFO)
//   ola[:UNIVERSE[:CHANNEL]]  eight DMX slots from CHANNEL (1) of an OLA universe (1),
//                        or the slots of the patch file when there is one
//   none                 no lights, monitor lamps only
struct OutputChoice {
    enum class Kind { None, Parport, Trace, Ola };
    Kind kind = Kind::None;
    std::string path; // parport's device (empty: the default one) or the trace file
    unsigned universe = 1;
    unsigned firstChannel = 1;
    bool olaAddressGiven = false; // "ola:..." rather than plain "ola"

    static constexpr unsigned kLastFirstChannel = DmxPatch::kSlots - DmxPatch::kLightChannels + 1;

    static struct ParsedOutput parse(std::string_view value);
};

// Either the choice or, for a value we cannot use, a sentence for the usage message.
struct ParsedOutput {
    std::optional<OutputChoice> choice;
    std::string error;
};

// Turns the values of --output into one back end. Problems opening a device are reported
// through the sink and the desk runs on regardless, except a trace the user asked for that
// cannot be written.
class OutputFactory {
public:
    struct Result {
        std::unique_ptr<OutputPort> port;
        std::string usageError; // a value we cannot use: a mistake on the command line
        std::string failure;    // an output that cannot be opened and must not be done without
    };

    // defaultDevice is what "parport" and the default mode open; olad is asked on olaRpcPort;
    // with a patch, "ola" drives its slots.
    explicit OutputFactory(ReportSink report,
                           std::string defaultDevice = ParportOutput::kDefaultDevice,
                           std::uint16_t olaRpcPort = OlaOutput::kDefaultRpcPort,
                           std::optional<DmxPatch> patch = std::nullopt);

    Result fromOption(std::string_view value) const { return fromOptions({std::string(value)}); }

    // Every value in order, as one back end; none at all is the default. The first value we do
    // not understand is the error, found before anything is opened.
    Result fromOptions(const std::vector<std::string>& values) const;

    // No --output given: the parallel port if it can be used, else none after saying why.
    std::unique_ptr<OutputPort> fromDefault() const;

    // The value of ZRV_OLA_RPC_PORT (null when unset): olad on another port than its default,
    // or a sentence saying why the value is no port.
    struct RpcPort {
        std::uint16_t port = OlaOutput::kDefaultRpcPort;
        std::string error;
    };
    static RpcPort olaRpcPort(const char* setting);

    static constexpr const char* kChoices =
        "parport, parport:DEVICE, trace:PATH, ola[:UNIVERSE[:CHANNEL]] or none";

private:
    Result open(const OutputChoice& choice) const;

    ReportSink report_;
    std::string defaultDevice_;
    std::uint16_t olaRpcPort_;
    std::optional<DmxPatch> patch_;
};

} // namespace zrv
