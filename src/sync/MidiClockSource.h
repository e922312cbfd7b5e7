#pragma once

#include "ClockSource.h"
#include "JackMidiInput.h"
#include "MidiClockReader.h"
#include "PollLoop.h"

#include <ReportSink.h>

#include <functional>
#include <memory>

namespace zrv {

// MIDI beat clock (or beat notes) from a JACK MIDI port. A server or a port that is missing or
// goes away is said once, and looked for again every second until it is back.
class MidiClockSource final : public ClockSource {
public:
    MidiClockSource(PollLoop& loop, std::string port, std::optional<BeatNote> note,
                    ReportSink report, std::function<void()> changed);
    ~MidiClockSource() override;

    const ClockState& state() const override { return reader_.state(); }
    std::optional<double> bpm() const override { return reader_.bpm(); }
    std::string heard() const override;

private:
    void open();
    void drain();
    void check();

    PollLoop& loop_;
    const std::string port_;
    ReportSink report_;
    std::function<void()> changed_;
    const std::optional<BeatNote> note_;
    MidiClockReader reader_;
    std::unique_ptr<JackMidiInput> input_;
    std::unique_ptr<Timer> retry_;
    bool toldMissing_ = false;
    bool connected_ = false;
    bool toldConnected_ = false;
    bool toldUnconnected_ = false;
};

} // namespace zrv
