#pragma once

#include "ClockSink.h"
#include "JackMidiOutput.h"

#include <ReportSink.h>
#include <Scheduler.h>

#include <memory>
#include <string>

namespace zrv {

// Sends the clock it follows as MIDI beat clock on a JACK port. A server that is missing or
// goes away is said once, and looked for again every second until it is back.
class MidiClockOutput final : public ClockSink {
public:
    MidiClockOutput(Scheduler& scheduler, std::string clientName, std::string port,
                    ReportSink report);

    void follow(const ClockState& clock) override;

private:
    void open();
    void check();

    const std::string clientName_;
    const std::string port_;
    ReportSink report_;
    ClockState clock_;
    std::unique_ptr<JackMidiOutput> output_;
    std::unique_ptr<Timer> retry_;
    bool toldMissing_ = false;
    bool toldConnected_ = false;
    bool toldWaiting_ = false;
};

} // namespace zrv
