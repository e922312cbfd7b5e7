#pragma once

#include "MidiClockWriter.h"
#include "Timeline.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

using jack_client_t = struct _jack_client;
using jack_port_t = struct _jack_port;

namespace zrv {

// A MIDI output port of our own on the JACK server that sends MIDI beat clock for the clock
// it is told to follow. The server's thread writes the messages of each period at their
// moments; the program's thread only hands it the clock's latest state.
class JackMidiOutput {
public:
    struct Opened {
        std::unique_ptr<JackMidiOutput> output;
        std::string error; // why not, one sentence
    };
    // Never starts a server. destination: a port to connect to, or empty for every hardware
    // MIDI output.
    static Opened open(const std::string& clientName, const std::string& destination);
    ~JackMidiOutput();
    JackMidiOutput(const JackMidiOutput&) = delete;
    JackMidiOutput& operator=(const JackMidiOutput&) = delete;

    void follow(const ClockState& clock);
    // Connects the destination if it has appeared since; true when it is connected.
    bool connectDestination();
    // False once the server has gone away.
    bool alive() const { return !gone_; }
    std::string portName() const;

private:
    JackMidiOutput() = default;
    static int process(std::uint32_t frames, void* self);
    static void shutdown(void* self);

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::string destination_;
    std::mutex mutex_;
    ClockState shared_; // under mutex_
    ClockState clock_;  // the server thread's copy
    MidiClockWriter writer_;
    std::atomic<bool> gone_{false};
};

} // namespace zrv
