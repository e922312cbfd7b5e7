#include "MidiClockSource.h"

namespace zrv {

MidiClockSource::MidiClockSource(PollLoop& loop, std::string port, std::optional<BeatNote> note,
                                 ReportSink report, std::function<void()> changed)
    : loop_(loop), port_(std::move(port)), report_(std::move(report)), changed_(std::move(changed)),
      note_(note), reader_(note),
      retry_(loop.createTimer(TimerKind::Window, Millis(1000), [this] { check(); })) {
    open();
    retry_->setEnabled(true);
}

MidiClockSource::~MidiClockSource() {
    if (input_)
        loop_.unwatch(input_->readyFd());
}

std::string MidiClockSource::heard() const {
    if (!input_)
        return "MIDI, waiting for JACK";
    if (!connected_)
        return port_.empty() ? "MIDI, not connected" : "MIDI, waiting for " + port_;
    return reader_.state().playing ? "MIDI clock" : "MIDI, stopped";
}

void MidiClockSource::open() {
    auto opened = JackMidiInput::open("zrvsync", port_);
    if (!opened.input) {
        if (!toldMissing_)
            report_(opened.error + " Waiting for it.");
        toldMissing_ = true;
        return;
    }
    input_ = std::move(opened.input);
    if (toldMissing_)
        report_("The JACK server is back.");
    toldMissing_ = false;
    loop_.watch(input_->readyFd(), [this] { drain(); });
    check();
}

void MidiClockSource::drain() {
    const bool alive = input_->drain([this](MonoTime arrival, std::span<const std::uint8_t> bytes) {
        reader_.feed(arrival, bytes);
    });
    changed_();
    if (alive)
        return;
    loop_.unwatch(input_->readyFd());
    input_.reset();
    connected_ = false;
    toldConnected_ = false;
    toldUnconnected_ = false;
    report_("The JACK server went away; waiting for it to come back.");
    toldMissing_ = true;
    // Whatever the clock said last, nothing plays without it.
    reader_ = MidiClockReader(note_);
    changed_();
}

void MidiClockSource::check() {
    if (!input_) {
        open();
        return;
    }
    const bool was = connected_;
    connected_ = input_->connectSource();
    if (connected_ && !was && !toldConnected_) {
        report_("Listening on " + input_->portName() +
                (port_.empty() ? std::string(".") : " to " + port_ + "."));
        toldConnected_ = true;
    }
    // Said once, as the server's absence: without it only a status line told, and only on a
    // terminal.
    if (!connected_ && !toldConnected_ && !toldUnconnected_) {
        report_(port_.empty() ? "The JACK server has no hardware MIDI input; waiting for one (or "
                                "connect a port to " +
                                    input_->portName() + ")."
                              : "The JACK server has no port " + port_ +
                                    " (jack_lsp lists them); waiting for it.");
        toldUnconnected_ = true;
    }
}

} // namespace zrv
