#include "OscFeedback.h"

#include "OscControls.h"

#include <cassert>
#include <charconv>
#include <cmath>

namespace zrv {

namespace {

const std::string kOutput = std::string(kOscPrefix) + "output";
const std::string kTempo = std::string(kOscPrefix) + "tempo";

std::string addressOf(const std::string& component) {
    return std::string(kOscPrefix) + component;
}

OscArgument lampValue(const Lamp& lamp) {
    return std::int64_t{lamp.Lit() ? 1 : 0};
}

} // namespace

OscFeedback::OscFeedback(const Panel& panel)
    : roles_{{panel.programDisplay().name(), addressOf("program")},
             {panel.speedDisplay().name(), addressOf("speed")},
             {panel.invertCycleDisplay().name(), addressOf("invers")},
             {panel.directionCycleDisplay().name(), addressOf("direct")},
             {panel.audioModeDisplay().name(), addressOf("audio")}} {
    for (const std::string& name : panel.componentNames()) {
        if (const Lamp* lamp = panel.lamp(name))
            state_.push_back({addressOf(name), {lampValue(*lamp)}});
        else
            state_.push_back({addressOf(name), {panel.display(name)->Indicatorstring()}});
    }
    for (const Role& role : roles_)
        state_.push_back({role.address, {std::int64_t{0}}});
    state_.push_back({kOutput, {std::int64_t{0}}});
    state_.push_back({kTempo, {0.0}});
    dirty_.assign(state_.size(), false);
    for (const Role& role : roles_)
        setDisplays(panel, role.component);
    setOutput(panel);
    changedOrder_.clear();
    dirty_.assign(state_.size(), false);
}

std::size_t OscFeedback::indexOf(const std::string& address) const {
    for (std::size_t i = 0; i < state_.size(); ++i)
        if (state_[i].address == address)
            return i;
    assert(false && "an address the constructor made");
    return 0;
}

void OscFeedback::set(std::size_t index, OscArgument value) {
    OscMessage& message = state_[index];
    if (message.arguments.front() == value)
        return;
    message.arguments.front() = std::move(value);
    if (!dirty_[index]) {
        dirty_[index] = true;
        changedOrder_.push_back(index);
    }
}

void OscFeedback::changed(const Panel& panel, const std::string& component, MonoTime now) {
    if (panel.lamp(component)) {
        setLamps(panel, component);
        if (component == panel.audioLamp().name()) {
            tempo_.beat(now);
            if (const auto bpm = tempo_.bpm())
                set(indexOf(kTempo), std::round(*bpm * 10) / 10);
        }
    } else if (panel.display(component)) {
        setDisplays(panel, component);
    }
}

void OscFeedback::setLamps(const Panel& panel, const std::string& component) {
    set(indexOf(addressOf(component)), lampValue(*panel.lamp(component)));
    for (const Lamp& lamp : panel.monitorLamps())
        if (lamp.name() == component)
            setOutput(panel);
}

void OscFeedback::setDisplays(const Panel& panel, const std::string& component) {
    const std::string& text = panel.display(component)->Indicatorstring();
    set(indexOf(addressOf(component)), text);
    for (const Role& role : roles_) {
        if (role.component != component)
            continue;
        // The displays show numbers; should one ever show something else, its number stays.
        int n = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec == std::errc{} && end == text.data() + text.size())
            set(indexOf(role.address), std::int64_t{n});
    }
}

void OscFeedback::setOutput(const Panel& panel) {
    std::int64_t byte = 0;
    for (std::size_t i = 0; i < panel.monitorLamps().size(); ++i)
        if (panel.monitorLamps()[i].Lit())
            byte |= std::int64_t{1} << i;
    set(indexOf(kOutput), byte);
}

std::vector<OscMessage> OscFeedback::takeChanges() {
    std::vector<OscMessage> changes;
    changes.reserve(changedOrder_.size());
    for (std::size_t index : changedOrder_) {
        changes.push_back(state_[index]);
        dirty_[index] = false;
    }
    changedOrder_.clear();
    return changes;
}

} // namespace zrv
