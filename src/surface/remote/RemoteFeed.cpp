#include "RemoteFeed.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace zrv {

RemoteFeed::RemoteFeed(const Panel& panel) {
    for (const std::string& name : panel.componentNames()) {
        if (const Lamp* lamp = panel.lamp(name))
            lamps_[name] = lamp->Lit();
        else if (const Display* display = panel.display(name))
            displays_[name] = display->shownText();
    }
}

void RemoteFeed::changed(const Panel& panel, const std::string& component, MonoTime now) {
    if (const Lamp* lamp = panel.lamp(component)) {
        lamps_[component] = lamp->Lit();
        if (lamp == &panel.audioLamp()) {
            tempo_.beat(now);
            // Tenths of a BPM: a page is not sent a new tempo on every beat's jitter.
            if (const auto bpm = tempo_.bpm()) {
                const double rounded = std::round(*bpm * 10) / 10;
                if (rounded != bpm_) {
                    bpm_ = rounded;
                    tempoDirty_ = true;
                }
            }
        }
    } else if (const Display* display = panel.display(component)) {
        displays_[component] = display->shownText();
    } else {
        return;
    }
    dirty_.insert(component);
}

std::string RemoteFeed::render(bool all) const {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, lit] : lamps_)
        if (all || dirty_.contains(name))
            out["lamps"][name] = lit;
    for (const auto& [name, text] : displays_)
        if (all || dirty_.contains(name))
            out["displays"][name] = text;
    if (all || tempoDirty_)
        out["tempo"] = bpm_ ? nlohmann::json(*bpm_) : nlohmann::json(nullptr);
    return out.dump();
}

std::string RemoteFeed::takeChanges() {
    if (dirty_.empty() && !tempoDirty_)
        return {};
    std::string text = render(false);
    dirty_.clear();
    tempoDirty_ = false;
    return text;
}

std::string RemoteFeed::fullState() const {
    return render(true);
}

} // namespace zrv
