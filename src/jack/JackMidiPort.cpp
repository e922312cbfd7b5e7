#include "JackMidiPort.h"

#include <MonotonicTime.h>

#include <jack/jack.h>
#include <jack/midiport.h>

namespace zrv {

namespace {
void quiet(const char*) {}
} // namespace

JackMidiPort::Opened JackMidiPort::open(const std::string& clientName, const std::string& portName,
                                        Direction direction, const std::string& purpose,
                                        Process process, void* owner, Gone gone) {
    // libjack's own messages would say the same as our one sentence, at length.
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    std::unique_ptr<JackMidiPort> port(new JackMidiPort);
    port->direction_ = direction;
    port->onGone_ = gone;
    port->owner_ = owner;
    const bool in = direction == Direction::In;
    jack_status_t status{};
    port->client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (!port->client_)
        return {nullptr, "No JACK server is running (start JACK, or PipeWire with its JACK "
                         "support), " +
                             purpose + "."};
    port->port_ = jack_port_register(port->client_, portName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                     in ? JackPortIsInput : JackPortIsOutput, 0);
    if (!port->port_)
        return {nullptr, std::string("The JACK server did not give us a MIDI ") +
                             (in ? "input" : "output") + " port."};
    jack_set_process_callback(port->client_, process, owner);
    jack_on_shutdown(port->client_, &JackMidiPort::shutdown, port.get());
    return {std::move(port), {}};
}

std::string JackMidiPort::activate() {
    if (jack_activate(client_) != 0)
        return std::string("The JACK server did not let our MIDI ") +
               (direction_ == Direction::In ? "input" : "output") + " run.";
    active_ = true;
    return {};
}

JackMidiPort::~JackMidiPort() {
    if (!client_)
        return;
    deactivate();
    jack_client_close(client_);
}

void JackMidiPort::deactivate() {
    if (active_ && !gone_)
        jack_deactivate(client_);
    active_ = false;
}

void JackMidiPort::shutdown(void* context) {
    auto* self = static_cast<JackMidiPort*>(context);
    self->gone_ = true;
    if (self->onGone_)
        self->onGone_(self->owner_);
}

std::string JackMidiPort::portName() const {
    return port_ ? jack_port_name(port_) : "";
}

bool JackMidiPort::connect(const std::string& other) {
    if (gone_)
        return false;
    const bool in = direction_ == Direction::In;
    const char* own = jack_port_name(port_);
    const auto join = [&](const char* theirs) {
        const int result =
            in ? jack_connect(client_, theirs, own) : jack_connect(client_, own, theirs);
        return result == 0 || result == EEXIST;
    };
    if (!other.empty())
        return jack_port_by_name(client_, other.c_str()) && join(other.c_str());
    const char** ports =
        jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE,
                       (in ? JackPortIsOutput : JackPortIsInput) | JackPortIsPhysical);
    bool any = false;
    for (const char** p = ports; p && *p; ++p)
        any = join(*p) || any;
    jack_free(ports);
    // Or connected by hand, with a patchbay.
    return any || jack_port_connected(port_) > 0;
}

std::int64_t monotonicMinusJackMicros() {
    return monotonicNow().time_since_epoch().count() - std::int64_t(jack_get_time());
}

} // namespace zrv
