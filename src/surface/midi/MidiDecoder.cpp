#include "MidiDecoder.h"

namespace zrv {

namespace {

// Data bytes after a status byte.
int lengthOf(std::uint8_t status) {
    switch (status & 0xF0) {
    case 0xC0: // program change
    case 0xD0: // channel pressure
        return 1;
    case 0xF0:
        switch (status) {
        case 0xF1: // time code quarter frame
        case 0xF3: // song select
            return 1;
        case 0xF2: // song position
            return 2;
        default:
            return 0;
        }
    default:
        return 2;
    }
}

} // namespace

std::optional<MidiEvent> MidiDecoder::push(std::uint8_t byte) {
    if (byte >= 0xF8) // real time: may fall anywhere, even inside SysEx, and changes nothing
        return std::nullopt;
    if (byte & 0x80) {
        have_ = 0;
        inSysex_ = byte == 0xF0;
        // System messages end the running status; SysEx's bytes and the undefined and
        // length-free system ones leave nothing to collect.
        status_ = (byte >= 0xF0 && lengthOf(byte) == 0) ? 0 : byte;
        return std::nullopt;
    }
    if (inSysex_ || status_ == 0)
        return std::nullopt;
    data_[have_++] = byte;
    if (have_ < lengthOf(status_))
        return std::nullopt;
    have_ = 0;
    const std::uint8_t status = status_;
    if (status >= 0xF0) {
        status_ = 0;
        return std::nullopt;
    }
    const auto channel = static_cast<std::uint8_t>(status & 0x0F);
    switch (status & 0xF0) {
    case 0x90:
        return MidiEvent{data_[1] == 0 ? MidiEvent::Kind::NoteOff : MidiEvent::Kind::NoteOn,
                         channel, data_[0], data_[1]};
    case 0x80:
        return MidiEvent{MidiEvent::Kind::NoteOff, channel, data_[0], data_[1]};
    case 0xB0:
        return MidiEvent{MidiEvent::Kind::ControlChange, channel, data_[0], data_[1]};
    default:
        return std::nullopt;
    }
}

} // namespace zrv
