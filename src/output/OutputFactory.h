#pragma once

#include "OutputPort.h"
#include "ParportOutput.h"
#include "ReportSink.h"

#include <memory>
#include <string>
#include <string_view>

namespace zrv {

// Turns the value of --output into a back end:
//   parport              the first parallel port (/dev/parport0)
//   parport:DEVICE       another ppdev device
//   trace:PATH           a line per port write appended to PATH (a file or a FIFO)
//   none                 no lights, monitor lamps only
// Problems opening a device are reported through the sink; the desk runs on regardless.
class OutputFactory {
public:
    // Either a back end or, for a value we do not understand, a sentence for the usage message.
    struct Result {
        std::unique_ptr<OutputPort> port;
        std::string usageError;
    };

    // defaultDevice is what "parport" and the default mode open.
    explicit OutputFactory(ReportSink report,
                           std::string defaultDevice = ParportOutput::kDefaultDevice);

    Result fromOption(std::string_view value) const;

    // No --output given: the parallel port if it can be used, else none after saying why.
    std::unique_ptr<OutputPort> fromDefault() const;

    static constexpr const char* kChoices = "parport, parport:DEVICE, trace:PATH or none";

private:
    ReportSink report_;
    std::string defaultDevice_;
};

} // namespace zrv
