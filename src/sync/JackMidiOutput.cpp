#include "JackMidiOutput.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace zrv {

JackMidiOutput::Opened JackMidiOutput::open(const std::string& clientName,
                                            const std::string& destination) {
    std::unique_ptr<JackMidiOutput> output(new JackMidiOutput);
    output->destination_ = destination;
    auto opened =
        JackMidiPort::open(clientName, "clock_out", JackMidiPort::Direction::Out,
                           "so no MIDI clock can be sent", &JackMidiOutput::process, output.get());
    if (!opened.port)
        return {nullptr, opened.error};
    output->jack_ = std::move(opened.port);
    if (auto error = output->jack_->activate(); !error.empty())
        return {nullptr, std::move(error)};
    output->connectDestination();
    return {std::move(output), {}};
}

JackMidiOutput::~JackMidiOutput() {
    if (!jack_ || !jack_->alive())
        return;
    // A receiver left running would go on with its last tempo: tell it Stop, which the
    // server's thread sends within a period or two.
    follow(ClockState{});
    jack_client_t* const client = jack_->client();
    const double period = double(jack_get_buffer_size(client)) / jack_get_sample_rate(client);
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(3 * period, 0.1)));
    jack_->deactivate();
}

void JackMidiOutput::follow(const ClockState& clock) {
    const std::lock_guard lock(mutex_);
    shared_ = clock;
}

int JackMidiOutput::process(std::uint32_t frames, void* context) {
    auto* self = static_cast<JackMidiOutput*>(context);
    jack_client_t* const client = self->jack_->client();
    jack_port_t* const port = self->jack_->port();
    void* buffer = jack_port_get_buffer(port, frames);
    jack_midi_clear_buffer(buffer);
    // Never wait for the program's thread here: if it holds the state, last period's will do.
    if (self->mutex_.try_lock()) {
        self->clock_ = self->shared_;
        self->mutex_.unlock();
    }
    // What is written now is heard one period on, and later by the port's playback latency.
    jack_latency_range_t latency{};
    jack_port_get_latency_range(port, JackPlaybackLatency, &latency);
    const jack_nframes_t first = jack_last_frame_time(client) + frames + latency.max;
    const std::int64_t fromMicros =
        std::int64_t(jack_frames_to_time(client, first)) + monotonicMinusJackMicros();
    const double rate = jack_get_sample_rate(client);
    const MonoTime from{Micros(fromMicros)};
    const MonoTime to{Micros(fromMicros + std::int64_t(double(frames) * 1e6 / rate))};
    self->writer_.write(self->clock_, from, to, [&](MonoTime when, std::uint8_t byte) {
        const double at = double((when - from).count()) * rate / 1e6;
        const auto frame = jack_nframes_t(std::clamp(at, 0.0, double(frames - 1)));
        jack_midi_event_write(buffer, frame, &byte, 1);
    });
    return 0;
}

} // namespace zrv
