#include "ClockOutputs.h"

#include "LinkPublisher.h"
#include "MidiClockOutput.h"

namespace zrv {

std::unique_ptr<ClockSinks> openClockOutputs(Scheduler& scheduler, const std::string& clientName,
                                             const ClockOutputOptions& options,
                                             const ReportSink& report) {
    auto sinks = std::make_unique<ClockSinks>();
    if (options.midiPort)
        sinks->add(
            std::make_unique<MidiClockOutput>(scheduler, clientName, *options.midiPort, report));
    if (options.link)
        sinks->add(std::make_unique<LinkPublisher>(scheduler, report));
    return sinks;
}

} // namespace zrv
