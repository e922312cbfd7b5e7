#pragma once

#include "ClockSink.h"

#include <ReportSink.h>
#include <Scheduler.h>

#include <optional>
#include <string>

namespace zrv {

// Where a program passes its clock on, as its command line asked.
struct ClockOutputOptions {
    std::optional<std::string> midiPort; // MIDI beat clock; empty: every hardware MIDI output
    bool link = false;                   // lead the Ableton Link session
};

// The outputs asked for, on the program's JACK client `clientName` for MIDI.
std::unique_ptr<ClockSinks> openClockOutputs(Scheduler& scheduler, const std::string& clientName,
                                             const ClockOutputOptions& options,
                                             const ReportSink& report);

} // namespace zrv
