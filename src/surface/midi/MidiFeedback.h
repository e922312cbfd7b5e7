#pragma once

#include "MidiMap.h"
#include "Panel.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace zrv {

// A controller's LEDs as its map says they show the panel: on connect() the map's connect
// messages and every LED as the panel stands, then on each change of the panel the LEDs that
// show it, where they change; darken() puts every LED out and sends the release messages.
// Desk thread only.
class MidiFeedback {
public:
    using Send = std::function<void(std::span<const std::uint8_t> message)>;

    MidiFeedback(const MidiMap& map, const Panel& panel, Send send);

    void connect();
    // The panel's listener calls this with the component that changed.
    void changed(const std::string& component);
    void darken();

private:
    bool shown(const LedBinding& led) const;
    void sendLed(const LedBinding& led, std::uint8_t value);

    const MidiMap& map_;
    const Panel& panel_;
    Send send_;
    std::vector<signed char> lit_; // one for each LED: 1 lit, 0 dark, -1 not sent yet
};

} // namespace zrv
