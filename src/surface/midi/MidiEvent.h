#pragma once

#include <compare>
#include <cstdint>

namespace zrv {

// A control of a controller as MIDI names it: a note or a controller number on a channel.
struct MidiControl {
    enum class Kind : std::uint8_t { Note, Cc };
    Kind kind = Kind::Note;
    std::uint8_t channel = 0; // 0..15 on the wire; the map's text counts from 1
    std::uint8_t number = 0;  // 0..127

    auto operator<=>(const MidiControl&) const = default;
};

// What a controller says that the desk listens to; everything else on the wire is skipped.
struct MidiEvent {
    enum class Kind : std::uint8_t { NoteOn, NoteOff, ControlChange };
    Kind kind = Kind::NoteOn;
    std::uint8_t channel = 0;
    std::uint8_t number = 0;
    std::uint8_t value = 0; // velocity or controller value

    MidiControl control() const {
        return {kind == Kind::ControlChange ? MidiControl::Kind::Cc : MidiControl::Kind::Note,
                channel, number};
    }
    bool operator==(const MidiEvent&) const = default;
};

} // namespace zrv
