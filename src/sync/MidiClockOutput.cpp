#include "MidiClockOutput.h"

namespace zrv {

MidiClockOutput::MidiClockOutput(Scheduler& scheduler, std::string clientName, std::string port,
                                 ReportSink report)
    : clientName_(std::move(clientName)), port_(std::move(port)), report_(std::move(report)),
      retry_(scheduler.createTimer(TimerKind::Window, Millis(1000), [this] { check(); })) {
    open();
    retry_->setEnabled(true);
}

void MidiClockOutput::follow(const ClockState& clock) {
    clock_ = clock;
    if (output_)
        output_->follow(clock);
}

void MidiClockOutput::open() {
    auto opened = JackMidiOutput::open(clientName_, port_);
    if (!opened.output) {
        if (!toldMissing_)
            report_(opened.error + " Waiting for it.");
        toldMissing_ = true;
        return;
    }
    output_ = std::move(opened.output);
    output_->follow(clock_);
    if (toldMissing_)
        report_("The JACK server is back.");
    toldMissing_ = false;
    check();
}

void MidiClockOutput::check() {
    if (!output_) {
        open();
        return;
    }
    if (!output_->alive()) {
        output_.reset();
        toldConnected_ = false;
        report_("The JACK server went away; waiting for it to come back.");
        toldMissing_ = true;
        return;
    }
    const bool connected = output_->connectDestination();
    if (connected && !toldConnected_) {
        report_("Sending MIDI clock from " + output_->portName() +
                (port_.empty() ? std::string(".") : " to " + port_ + "."));
        toldConnected_ = true;
    } else if (!connected && !port_.empty() && !toldWaiting_) {
        report_("Waiting for the JACK port " + port_ + " to send MIDI clock to.");
        toldWaiting_ = true;
    }
}

} // namespace zrv
