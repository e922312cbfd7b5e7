#include "JackMidiInput.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <sys/eventfd.h>

namespace zrv {

JackMidiInput::Opened JackMidiInput::open(const std::string& clientName,
                                          const std::string& source) {
    std::unique_ptr<JackMidiInput> input(new JackMidiInput);
    input->source_ = source;
    input->ready_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    auto opened = JackMidiPort::open(clientName, "clock_in", JackMidiPort::Direction::In,
                                     "so no MIDI clock can be heard", &JackMidiInput::process,
                                     input.get(), &JackMidiInput::gone);
    if (!opened.port)
        return {nullptr, opened.error};
    input->jack_ = std::move(opened.port);
    if (auto error = input->jack_->activate(); !error.empty())
        return {nullptr, std::move(error)};
    input->connectSource();
    return {std::move(input), {}};
}

int JackMidiInput::process(std::uint32_t frames, void* context) {
    auto* self = static_cast<JackMidiInput*>(context);
    jack_client_t* const client = self->jack_->client();
    void* buffer = jack_port_get_buffer(self->jack_->port(), frames);
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    if (count == 0)
        return 0;
    // JACK's clock may not be ours: carried over by the distance between the two now.
    const auto offset = monotonicMinusJackMicros();
    const jack_nframes_t cycleStart = jack_last_frame_time(client);
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event{};
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0 || event.size > 3)
            continue; // long system exclusive messages carry no clock
        Message message{};
        message.micros =
            std::int64_t(jack_frames_to_time(client, cycleStart + event.time)) + offset;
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

void JackMidiInput::gone(void* context) {
    static_cast<JackMidiInput*>(context)->wake();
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
    return jack_->alive();
}

} // namespace zrv
