#include "JackMidiInput.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <ctime>
#include <sys/eventfd.h>

namespace zrv {

namespace {
void quiet(const char*) {}

std::int64_t monotonicMicros() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}
} // namespace

JackMidiInput::Opened JackMidiInput::open(const std::string& clientName,
                                          const std::string& source) {
    // libjack's own messages would say the same as our one sentence, at length.
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    std::unique_ptr<JackMidiInput> input(new JackMidiInput);
    input->source_ = source;
    input->ready_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    jack_status_t status{};
    input->client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (!input->client_)
        return {nullptr, "No JACK server is running (start JACK, or PipeWire with its JACK "
                         "support), so no MIDI clock can be heard."};
    input->port_ =
        jack_port_register(input->client_, "clock_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!input->port_)
        return {nullptr, "The JACK server did not give us a MIDI input port."};
    jack_set_process_callback(input->client_, &JackMidiInput::process, input.get());
    jack_on_shutdown(input->client_, &JackMidiInput::shutdown, input.get());
    if (jack_activate(input->client_) != 0)
        return {nullptr, "The JACK server did not let our MIDI input run."};
    input->connectSource();
    return {std::move(input), {}};
}

JackMidiInput::~JackMidiInput() {
    if (client_) {
        if (!gone_)
            jack_deactivate(client_);
        jack_client_close(client_);
    }
}

std::string JackMidiInput::portName() const {
    return port_ ? jack_port_name(port_) : "";
}

bool JackMidiInput::connectSource() {
    if (gone_)
        return false;
    const char* own = jack_port_name(port_);
    if (!source_.empty()) {
        if (!jack_port_by_name(client_, source_.c_str()))
            return false;
        const int result = jack_connect(client_, source_.c_str(), own);
        return result == 0 || result == EEXIST;
    }
    const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                        JackPortIsOutput | JackPortIsPhysical);
    bool any = false;
    for (const char** p = ports; p && *p; ++p) {
        const int result = jack_connect(client_, *p, own);
        any = any || result == 0 || result == EEXIST;
    }
    jack_free(ports);
    // Or connected by hand, with a patchbay.
    return any || jack_port_connected(port_) > 0;
}

int JackMidiInput::process(std::uint32_t frames, void* context) {
    auto* self = static_cast<JackMidiInput*>(context);
    void* buffer = jack_port_get_buffer(self->port_, frames);
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    if (count == 0)
        return 0;
    // JACK's clock may not be ours: carried over by the distance between the two now.
    const auto offset = monotonicMicros() - std::int64_t(jack_get_time());
    const jack_nframes_t cycleStart = jack_last_frame_time(self->client_);
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event{};
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0 || event.size > 3)
            continue; // long system exclusive messages carry no clock
        Message message{};
        message.micros =
            std::int64_t(jack_frames_to_time(self->client_, cycleStart + event.time)) + offset;
        message.size = std::uint8_t(event.size);
        for (std::size_t b = 0; b < event.size; ++b)
            message.bytes[b] = event.buffer[b];
        self->push(message);
    }
    self->wake();
    return 0;
}

void JackMidiInput::push(const Message& message) {
    const std::size_t written = written_.load(std::memory_order_relaxed);
    if (written - read_.load(std::memory_order_acquire) >= kRing)
        return; // the program's thread is far behind: drop rather than block the server
    ring_[written % kRing] = message;
    written_.store(written + 1, std::memory_order_release);
}

void JackMidiInput::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(ready_.get(), &one, sizeof one);
}

void JackMidiInput::shutdown(void* context) {
    auto* self = static_cast<JackMidiInput*>(context);
    self->gone_ = true;
    self->wake();
}

bool JackMidiInput::drain(const MessageHandler& onMessage) {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto n = ::read(ready_.get(), &count, sizeof count);
    const std::size_t written = written_.load(std::memory_order_acquire);
    std::size_t read = read_.load(std::memory_order_relaxed);
    for (; read != written; ++read) {
        const Message& message = ring_[read % kRing];
        onMessage(MonoTime(Micros(message.micros)),
                  std::span<const std::uint8_t>(message.bytes.data(), message.size));
    }
    read_.store(read, std::memory_order_release);
    return !gone_;
}

} // namespace zrv
