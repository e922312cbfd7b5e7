#pragma once

#include "MidiBackend.h"
#include "ReportSink.h"

#include <memory>

class RtMidiIn;
class RtMidiOut;

namespace zrv {

// A MIDI system through RtMidi: the ALSA sequencer or JACK (PipeWire's too). Bytes arrive
// on RtMidi's thread. The port lists come from a client of its own that stays open; for
// JACK it is made once a server answers, so the desk may start before one does.
class RtMidiBackend final : public MidiBackend {
public:
    enum class Api { Alsa, Jack };

    // nullptr, said through report, when the system is not there at all (no ALSA sequencer
    // device); a JACK server that is not running yet is waited for.
    static std::unique_ptr<RtMidiBackend> open(Api api, std::string clientName, ReportSink report);
    ~RtMidiBackend() override;

    std::string name() const override;
    std::vector<std::string> inputPorts() override;
    std::vector<std::string> outputPorts() override;
    std::unique_ptr<MidiInput> openInput(const std::string& port, OnBytes onBytes) override;
    std::unique_ptr<MidiOutput> openOutput(const std::string& port) override;

private:
    RtMidiBackend(Api api, std::string clientName, ReportSink report);
    bool ready();

    const Api api_;
    const std::string clientName_;
    const ReportSink report_;
    std::unique_ptr<RtMidiIn> inputLister_;
    std::unique_ptr<RtMidiOut> outputLister_;
};

} // namespace zrv
