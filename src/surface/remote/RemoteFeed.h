#pragma once

#include "BeatTempo.h"
#include "Panel.h"

#include <map>
#include <optional>
#include <set>
#include <string>

namespace zrv {

// The panel as the remote's page is shown it, as JSON text:
//   {"lamps": {"LED5": true, ...}, "displays": {"IAeverLiquidIndicator1": "07", ...},
//    "tempo": 128.0}
// every lamp by component name, every display with the text its places show (blanks as
// spaces), and the tempo of the beats in BPM (null until known, from the AUDIO lamp as OSC
// derives it). Who sends the beats the surface link does not tell, so neither does the feed.
// Not thread-safe; fed and read on the desk thread.
class RemoteFeed {
public:
    explicit RemoteFeed(const Panel& panel);

    // component has changed on panel; now is when (it times the beats).
    void changed(const Panel& panel, const std::string& component, MonoTime now);
    // What changed since the last call, each component once with its latest value; empty
    // text when nothing did.
    std::string takeChanges();
    // Everything: what a page is sent when it connects.
    std::string fullState() const;

private:
    std::string render(bool all) const;

    std::map<std::string, bool> lamps_;
    std::map<std::string, std::string> displays_;
    std::set<std::string> dirty_;
    BeatTempo tempo_;
    std::optional<double> bpm_;
    bool tempoDirty_ = false;
};

} // namespace zrv
