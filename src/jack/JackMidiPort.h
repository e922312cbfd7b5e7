#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

using jack_client_t = struct _jack_client;
using jack_port_t = struct _jack_port;

namespace zrv {

// A client of our own on the JACK server (or PipeWire's JACK) with one MIDI port, in or
// out. It never starts a server; the one who owns it runs the server's thread's work.
class JackMidiPort {
public:
    enum class Direction { In, Out };
    using Process = int (*)(std::uint32_t frames, void* owner);
    using Gone = void (*)(void* owner);

    struct Opened {
        std::unique_ptr<JackMidiPort> port;
        std::string error; // why not, one sentence
    };
    // `purpose` ends the sentence when no server runs: "so no MIDI clock can be heard".
    // process runs on the server's thread each period once activate() is called; gone, if
    // given, on the server's going away.
    static Opened open(const std::string& clientName, const std::string& portName,
                       Direction direction, const std::string& purpose, Process process,
                       void* owner, Gone gone = nullptr);
    ~JackMidiPort();
    JackMidiPort(const JackMidiPort&) = delete;
    JackMidiPort& operator=(const JackMidiPort&) = delete;

    jack_client_t* client() const { return client_; }
    jack_port_t* port() const { return port_; }
    std::string portName() const;
    // False once the server has gone away.
    bool alive() const { return !gone_; }
    // Connects `other` (or, when empty, every hardware MIDI port of the other direction);
    // true when our port is connected to something.
    bool connect(const std::string& other);
    // Starts the server's thread's work; why not, one sentence, or empty.
    std::string activate();
    // Ends it; also done on destruction.
    void deactivate();

private:
    JackMidiPort() = default;
    static void shutdown(void* self);

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    Direction direction_ = Direction::In;
    bool active_ = false;
    std::atomic<bool> gone_{false};
    Gone onGone_ = nullptr;
    void* owner_ = nullptr;
};

// CLOCK_MONOTONIC minus JACK's clock, read now, in microseconds.
std::int64_t monotonicMinusJackMicros();

} // namespace zrv
