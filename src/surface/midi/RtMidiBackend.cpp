#include "RtMidiBackend.h"

#include <RtMidi.h>
#include <jack/jack.h>

#include <optional>
#include <unistd.h>

namespace zrv {

namespace {

RtMidi::Api rtApi(RtMidiBackend::Api api) {
    return api == RtMidiBackend::Api::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

// RtMidi tells of trouble through this or by throwing; the desk says it its own way.
void quietly(RtMidiError::Type, const std::string&, void*) {}
void quietJack(const char*) {}

// Whether a JACK server answers, asked without JACK's own messages on standard error and
// without starting one.
bool jackAnswers() {
    jack_set_error_function(quietJack);
    jack_set_info_function(quietJack);
    jack_status_t status{};
    jack_client_t* client = jack_client_open("zrvdesk-probe", JackNoStartServer, &status);
    if (!client)
        return false;
    jack_client_close(client);
    return true;
}

template <class Rt> std::vector<std::string> portsOf(Rt& rt) {
    std::vector<std::string> names;
    try {
        const unsigned count = rt.getPortCount();
        for (unsigned k = 0; k < count; ++k) {
            std::string name = rt.getPortName(k);
            if (!name.empty())
                names.push_back(std::move(name));
        }
    } catch (const RtMidiError&) {
        names.clear();
    }
    return names;
}

template <class Rt> std::optional<unsigned> indexOf(Rt& rt, const std::string& port) {
    const unsigned count = rt.getPortCount();
    for (unsigned k = 0; k < count; ++k)
        if (rt.getPortName(k) == port)
            return k;
    return std::nullopt;
}

class RtInput final : public MidiInput {
public:
    RtInput(std::unique_ptr<RtMidiIn> in, MidiBackend::OnBytes onBytes)
        : onBytes_(std::move(onBytes)), in_(std::move(in)) {}
    // Not cancelled first: cancelling clears the callback under a system thread that may be
    // about to call it. The input's end closes the port and joins that thread.
    ~RtInput() override = default;
    void start(unsigned index) {
        in_->setCallback(&RtInput::received, this);
        // SysEx, clock and active sensing are nothing the desk plays by.
        in_->ignoreTypes(true, true, true);
        in_->openPort(index, "controller_in");
    }
    bool open() const { return in_->isPortOpen(); }

private:
    static void received(double, std::vector<unsigned char>* message, void* self) {
        if (message && !message->empty())
            static_cast<RtInput*>(self)->onBytes_(*message);
    }
    // Before the input, so it outlives the system's thread.
    MidiBackend::OnBytes onBytes_;
    std::unique_ptr<RtMidiIn> in_;
};

class RtOutput final : public MidiOutput {
public:
    explicit RtOutput(std::unique_ptr<RtMidiOut> out) : out_(std::move(out)) {}
    ~RtOutput() override {
        try {
            out_->closePort();
        } catch (const RtMidiError&) {
        }
    }
    void send(std::span<const std::uint8_t> message) override {
        try {
            out_->sendMessage(message.data(), message.size());
        } catch (const RtMidiError&) {
            // A controller unplugged meanwhile: the next look at the ports says so.
        }
    }

private:
    std::unique_ptr<RtMidiOut> out_;
};

} // namespace

std::unique_ptr<RtMidiBackend> RtMidiBackend::open(Api api, std::string clientName,
                                                   ReportSink report) {
    if (api == Api::Alsa && ::access("/dev/snd/seq", R_OK | W_OK) != 0) {
        if (report)
            report("No ALSA sequencer (/dev/snd/seq cannot be opened), so only JACK's MIDI "
                   "ports are looked at.");
        return nullptr;
    }
    return std::unique_ptr<RtMidiBackend>(
        new RtMidiBackend(api, std::move(clientName), std::move(report)));
}

RtMidiBackend::RtMidiBackend(Api api, std::string clientName, ReportSink report)
    : api_(api), clientName_(std::move(clientName)), report_(std::move(report)) {}

RtMidiBackend::~RtMidiBackend() = default;

std::string RtMidiBackend::name() const {
    return api_ == Api::Alsa ? "ALSA" : "JACK";
}

bool RtMidiBackend::ready() {
    if (inputLister_ && outputLister_)
        return true;
    if (api_ == Api::Jack && !jackAnswers())
        return false;
    try {
        auto in = std::make_unique<RtMidiIn>(rtApi(api_), clientName_);
        in->setErrorCallback(quietly);
        auto out = std::make_unique<RtMidiOut>(rtApi(api_), clientName_);
        out->setErrorCallback(quietly);
        inputLister_ = std::move(in);
        outputLister_ = std::move(out);
    } catch (const RtMidiError&) {
        return false;
    }
    return true;
}

std::vector<std::string> RtMidiBackend::inputPorts() {
    return ready() ? portsOf(*inputLister_) : std::vector<std::string>{};
}

std::vector<std::string> RtMidiBackend::outputPorts() {
    return ready() ? portsOf(*outputLister_) : std::vector<std::string>{};
}

std::unique_ptr<MidiInput> RtMidiBackend::openInput(const std::string& port, OnBytes onBytes) {
    try {
        auto in = std::make_unique<RtMidiIn>(rtApi(api_), clientName_);
        in->setErrorCallback(quietly);
        const auto index = indexOf(*in, port);
        if (!index)
            return nullptr;
        auto input = std::make_unique<RtInput>(std::move(in), std::move(onBytes));
        input->start(*index);
        return input->open() ? std::move(input) : nullptr;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

std::unique_ptr<MidiOutput> RtMidiBackend::openOutput(const std::string& port) {
    try {
        auto out = std::make_unique<RtMidiOut>(rtApi(api_), clientName_);
        out->setErrorCallback(quietly);
        const auto index = indexOf(*out, port);
        if (!index)
            return nullptr;
        out->openPort(*index, "controller_leds");
        if (!out->isPortOpen())
            return nullptr;
        return std::make_unique<RtOutput>(std::move(out));
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

} // namespace zrv
