#include "JackMidiOutput.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

namespace zrv {

namespace {
void quiet(const char*) {}

std::int64_t monotonicMicros() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}
} // namespace

JackMidiOutput::Opened JackMidiOutput::open(const std::string& clientName,
                                            const std::string& destination) {
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    std::unique_ptr<JackMidiOutput> output(new JackMidiOutput);
    output->destination_ = destination;
    jack_status_t status{};
    output->client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (!output->client_)
        return {nullptr, "No JACK server is running (start JACK, or PipeWire with its JACK "
                         "support), so no MIDI clock can be sent."};
    output->port_ = jack_port_register(output->client_, "clock_out", JACK_DEFAULT_MIDI_TYPE,
                                       JackPortIsOutput, 0);
    if (!output->port_)
        return {nullptr, "The JACK server did not give us a MIDI output port."};
    jack_set_process_callback(output->client_, &JackMidiOutput::process, output.get());
    jack_on_shutdown(output->client_, &JackMidiOutput::shutdown, output.get());
    if (jack_activate(output->client_) != 0)
        return {nullptr, "The JACK server did not let our MIDI output run."};
    output->connectDestination();
    return {std::move(output), {}};
}

JackMidiOutput::~JackMidiOutput() {
    if (!client_)
        return;
    if (!gone_) {
        // A receiver left running would go on with its last tempo: tell it Stop, which the
        // server's thread sends within a period or two.
        ClockState stopped;
        follow(stopped);
        const double period = double(jack_get_buffer_size(client_)) / jack_get_sample_rate(client_);
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(3 * period, 0.1)));
        jack_deactivate(client_);
    }
    jack_client_close(client_);
}

std::string JackMidiOutput::portName() const {
    return port_ ? jack_port_name(port_) : "";
}

void JackMidiOutput::follow(const ClockState& clock) {
    const std::lock_guard lock(mutex_);
    shared_ = clock;
}

bool JackMidiOutput::connectDestination() {
    if (gone_)
        return false;
    const char* own = jack_port_name(port_);
    if (!destination_.empty()) {
        if (!jack_port_by_name(client_, destination_.c_str()))
            return false;
        const int result = jack_connect(client_, own, destination_.c_str());
        return result == 0 || result == EEXIST;
    }
    const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                        JackPortIsInput | JackPortIsPhysical);
    bool any = false;
    for (const char** p = ports; p && *p; ++p) {
        const int result = jack_connect(client_, own, *p);
        any = any || result == 0 || result == EEXIST;
    }
    jack_free(ports);
    return any || jack_port_connected(port_) > 0;
}

int JackMidiOutput::process(std::uint32_t frames, void* context) {
    auto* self = static_cast<JackMidiOutput*>(context);
    void* buffer = jack_port_get_buffer(self->port_, frames);
    jack_midi_clear_buffer(buffer);
    // Never wait for the program's thread here: if it holds the state, last period's will do.
    if (self->mutex_.try_lock()) {
        self->clock_ = self->shared_;
        self->mutex_.unlock();
    }
    // What is written now is heard one period on, and later by the port's playback latency.
    jack_latency_range_t latency{};
    jack_port_get_latency_range(self->port_, JackPlaybackLatency, &latency);
    const jack_nframes_t first = jack_last_frame_time(self->client_) + frames + latency.max;
    const auto offset = monotonicMicros() - std::int64_t(jack_get_time());
    const std::int64_t fromMicros =
        std::int64_t(jack_frames_to_time(self->client_, first)) + offset;
    const double rate = jack_get_sample_rate(self->client_);
    const MonoTime from{Micros(fromMicros)};
    const MonoTime to{Micros(fromMicros + std::int64_t(double(frames) * 1e6 / rate))};
    self->writer_.write(self->clock_, from, to, [&](MonoTime when, std::uint8_t byte) {
        const double at = double((when - from).count()) * rate / 1e6;
        const auto frame = jack_nframes_t(std::clamp(at, 0.0, double(frames - 1)));
        jack_midi_event_write(buffer, frame, &byte, 1);
    });
    return 0;
}

void JackMidiOutput::shutdown(void* context) {
    static_cast<JackMidiOutput*>(context)->gone_ = true;
}

} // namespace zrv
