#pragma once

#include <RtMidi.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zrv::test {

// A controller of the test's own on a MIDI system: a port it plays on and one it hears the
// LED messages on, both under its client name, gone when it goes (unplugged).
class MidiPeer {
public:
    using Bytes = std::vector<std::uint8_t>;

    MidiPeer(RtMidi::Api api, const std::string& name) : out_(api, name), in_(api, name) {
        in_.setCallback(&MidiPeer::received, this);
        in_.ignoreTypes(false, true, true);
        in_.openVirtualPort("leds_in");
        out_.openVirtualPort("pads_out");
    }
    // The ports close as they go, the input joining its thread before what its callback
    // touches is gone (cancelling first would race that thread).
    ~MidiPeer() = default;

    // One event on the wire, as given: running status, garbage and all.
    void send(Bytes bytes) { out_.sendMessage(&bytes); }

    std::vector<Bytes> heard() const {
        const std::lock_guard lock(mutex_);
        return heard_;
    }
    std::size_t heardCount() const {
        const std::lock_guard lock(mutex_);
        return heard_.size();
    }

private:
    static void received(double, std::vector<unsigned char>* message, void* self) {
        auto* peer = static_cast<MidiPeer*>(self);
        const std::lock_guard lock(peer->mutex_);
        peer->heard_.emplace_back(message->begin(), message->end());
    }

    // Before the ports, so they outlive the MIDI system's thread.
    mutable std::mutex mutex_;
    std::vector<Bytes> heard_;
    RtMidiOut out_;
    RtMidiIn in_;
};

} // namespace zrv::test
