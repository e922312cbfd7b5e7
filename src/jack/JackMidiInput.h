#pragma once

#include "JackMidiPort.h"

#include <MonotonicTime.h>
#include <UniqueFd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace zrv {

// A MIDI input port of our own on the JACK server (or PipeWire's JACK). The server's thread
// puts each short message, with its moment on CLOCK_MONOTONIC, in a ring; the program's
// thread drains it when readyFd() is readable.
class JackMidiInput {
public:
    using MessageHandler = std::function<void(MonoTime, std::span<const std::uint8_t>)>;

    struct Opened {
        std::unique_ptr<JackMidiInput> input;
        std::string error; // why not, one sentence
    };
    // Never starts a server. source: a port to connect from, or empty for every hardware
    // MIDI input.
    static Opened open(const std::string& clientName, const std::string& source);
    JackMidiInput(const JackMidiInput&) = delete;
    JackMidiInput& operator=(const JackMidiInput&) = delete;

    int readyFd() const { return ready_.get(); }
    // Hands over what came since the last call, in order. Returns false once the server
    // has gone away.
    bool drain(const MessageHandler& onMessage);
    // Connects the source if it has appeared since; true when it is connected.
    bool connectSource() { return jack_->connect(source_); }
    std::string portName() const { return jack_->portName(); }

private:
    struct Message {
        std::int64_t micros;
        std::uint8_t size;
        std::array<std::uint8_t, 3> bytes;
    };
    static constexpr std::size_t kRing = 4096;

    JackMidiInput() = default;
    static int process(std::uint32_t frames, void* self);
    static void gone(void* self);
    void push(const Message& message);
    void wake();

    std::string source_;
    UniqueFd ready_;
    std::array<Message, kRing> ring_{};
    std::atomic<std::size_t> written_{0}, read_{0};
    // Last: the server's thread stops before the ring goes.
    std::unique_ptr<JackMidiPort> jack_;
};

} // namespace zrv
