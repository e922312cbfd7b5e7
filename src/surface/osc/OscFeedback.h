#pragma once

#include "BeatTempo.h"
#include "OscMessage.h"
#include "Panel.h"

#include <string>
#include <vector>

namespace zrv {

// The panel as OSC clients are shown it. Every lamp under its component name with 1 or 0
// (/zrv/LED5 1), every display with its text (/zrv/IAeverLiquidIndicator1 "07") and by
// role with its number (/zrv/program 7, /zrv/speed, /zrv/invers, /zrv/direct, /zrv/audio),
// the output monitor also as one byte (/zrv/output, channel 1 the lowest bit) and the tempo
// of the beats (/zrv/tempo, a float in BPM, 0 until known).
// Not thread-safe: its owner guards it when it is fed and read on different threads.
class OscFeedback {
public:
    // Takes the panel's state as it is now.
    explicit OscFeedback(const Panel& panel);

    // component has changed on panel; now is when (it times the beats).
    void changed(const Panel& panel, const std::string& component, MonoTime now);
    // What changed since the last call, each address once with its latest value, in the
    // order they first changed.
    std::vector<OscMessage> takeChanges();
    // Every address with its value: what a new subscriber is sent.
    std::vector<OscMessage> fullState() const { return state_; }

private:
    struct Role {
        std::string component;
        std::string address;
    };

    void set(std::size_t index, OscArgument value);
    std::size_t indexOf(const std::string& address) const;
    void setLamps(const Panel& panel, const std::string& component);
    void setDisplays(const Panel& panel, const std::string& component);
    void setOutput(const Panel& panel);

    std::vector<OscMessage> state_; // a fixed order: lamps, displays, roles, output, tempo
    std::vector<bool> dirty_;
    std::vector<std::size_t> changedOrder_;
    std::vector<Role> roles_;
    BeatTempo tempo_;
};

} // namespace zrv
