#include "MidiPlayer.h"

#include <cassert>

namespace zrv {

MidiPlayer::MidiPlayer(const MidiMap& map) : map_(map), states_(map.bindings.size()) {}

int MidiPlayer::scaled(std::uint8_t value, int low, int high) {
    assert(value <= 127);
    const int span = high - low;
    const int steps = (span < 0 ? -span : span) + 1;
    const int step = value * steps / 128;
    return span < 0 ? low - step : low + step;
}

std::optional<DeskCommand> MidiPlayer::play(const MidiEvent& event) {
    const MidiBinding* binding = map_.find(event.control());
    if (!binding)
        return std::nullopt;
    State& state = states_[static_cast<std::size_t>(binding - map_.bindings.data())];
    // A note is down from note-on to note-off; a button sending cc is down past the middle.
    const bool down = event.kind == MidiEvent::Kind::ControlChange
                          ? event.value >= 64
                          : event.kind == MidiEvent::Kind::NoteOn;
    switch (binding->action) {
    case MidiBinding::Action::Press: {
        const bool pressed = down && !state.on;
        if (event.kind == MidiEvent::Kind::ControlChange)
            state.on = down;
        if (!pressed)
            return std::nullopt;
        return binding->command;
    }
    case MidiBinding::Action::Hold:
        if (down == state.on)
            return std::nullopt;
        state.on = down;
        return DeskCommand::flash(down);
    case MidiBinding::Action::Toggle: {
        // Only the touch counts, not the letting go; on a cc, only the rise past the middle.
        const bool wasDown = event.kind == MidiEvent::Kind::ControlChange && state.lastValue >= 64;
        if (event.kind == MidiEvent::Kind::ControlChange)
            state.lastValue = event.value;
        if (!down || wasDown)
            return std::nullopt;
        state.on = !state.on;
        return DeskCommand::flash(state.on);
    }
    case MidiBinding::Action::Fader: {
        const int value = scaled(event.value, binding->low, binding->high);
        if (value == state.lastValue)
            return std::nullopt;
        state.lastValue = value;
        return DeskCommand{binding->command.kind, static_cast<std::uint8_t>(value)};
    }
    }
    return std::nullopt;
}

} // namespace zrv
