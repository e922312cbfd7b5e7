#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zrv {

// A port a controller's bytes come in through; open while it lives, and no bytes are
// handed on once it is gone.
class MidiInput {
public:
    virtual ~MidiInput() = default;
};

// A port the LED messages go out through. Desk thread only.
class MidiOutput {
public:
    virtual ~MidiOutput() = default;
    virtual void send(std::span<const std::uint8_t> message) = 0;
};

// One MIDI system of the machine (the ALSA sequencer, JACK) as the controller surface
// uses it: the ports there are now, and opening one. Desk thread only, but for the bytes,
// which come on the system's own thread.
class MidiBackend {
public:
    virtual ~MidiBackend() = default;

    virtual std::string name() const = 0;
    // The ports a controller sends on, and those it listens on, as of now.
    virtual std::vector<std::string> inputPorts() = 0;
    virtual std::vector<std::string> outputPorts() = 0;

    using OnBytes = std::function<void(std::span<const std::uint8_t> bytes)>;
    // nullptr when the port cannot be opened (it went meanwhile).
    virtual std::unique_ptr<MidiInput> openInput(const std::string& port, OnBytes onBytes) = 0;
    virtual std::unique_ptr<MidiOutput> openOutput(const std::string& port) = 0;
};

} // namespace zrv
