#pragma once

#include "MidiEvent.h"

#include <cstdint>
#include <optional>

namespace zrv {

// Turns a MIDI byte stream into note and controller events, a byte at a time, as it comes:
// running status, real-time bytes between a message's bytes, SysEx and the other system
// messages skipped, and stray data bytes (a cable plugged in mid-message, a controller's
// garbage) dropped until the next status byte. A note-on at velocity 0 is a note-off.
// One thread at a time.
class MidiDecoder {
public:
    std::optional<MidiEvent> push(std::uint8_t byte);

private:
    std::uint8_t status_ = 0; // the running status; 0: none, data bytes are dropped
    std::uint8_t data_[2] = {};
    int have_ = 0;
    bool inSysex_ = false;
};

} // namespace zrv
