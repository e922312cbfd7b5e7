#pragma once

#include "MidiEvent.h"
#include "MidiMap.h"

#include <optional>
#include <vector>

namespace zrv {

// What one controller's touches mean at the desk, by its map: at most one command for
// each event. Keeps what a touch depends on: which toggles are on, where each fader last
// put its value, so that a fader sends a command only when its value at the desk changes.
// The thread the controller's events arrive on, one at a time.
class MidiPlayer {
public:
    explicit MidiPlayer(const MidiMap& map);

    std::optional<DeskCommand> play(const MidiEvent& event);

    // A fader's 0..127 as a value of low..high, evenly spread: each value of the range gets a
    // stretch of the fader's travel of the same length, the ends included.
    static int scaled(std::uint8_t value, int low, int high);

private:
    struct State {
        bool on = false;    // Hold, Press on a cc: past the middle; Toggle: FLASH on
        int lastValue = -1; // Fader: the value last sent, -1 none yet
    };
    const MidiMap& map_;
    std::vector<State> states_; // one for each binding of the map
};

} // namespace zrv
