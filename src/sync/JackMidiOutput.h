#pragma once

#include "JackMidiPort.h"
#include "MidiClockWriter.h"
#include "Timeline.h"

#include <memory>
#include <mutex>
#include <string>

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
    // Tells the receiver Stop first.
    ~JackMidiOutput();
    JackMidiOutput(const JackMidiOutput&) = delete;
    JackMidiOutput& operator=(const JackMidiOutput&) = delete;

    void follow(const ClockState& clock);
    // Connects the destination if it has appeared since; true when it is connected.
    bool connectDestination() { return jack_->connect(destination_); }
    // False once the server has gone away.
    bool alive() const { return jack_->alive(); }
    std::string portName() const { return jack_->portName(); }

private:
    JackMidiOutput() = default;
    static int process(std::uint32_t frames, void* self);

    std::string destination_;
    std::mutex mutex_;
    ClockState shared_; // under mutex_
    ClockState clock_;  // the server thread's copy
    MidiClockWriter writer_;
    // Last: the server's thread stops before the rest goes.
    std::unique_ptr<JackMidiPort> jack_;
};

} // namespace zrv
