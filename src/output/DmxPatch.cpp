#include "DmxPatch.h"

#include <algorithm>
#include <cassert>

namespace zrv {

DmxPatch DmxPatch::plain(unsigned universe, unsigned firstSlot) {
    assert(firstSlot >= 1 && firstSlot + kLightChannels - 1 <= kSlots);
    DmxPatch patch;
    for (unsigned channel = 0; channel < kLightChannels; ++channel) {
        patch.setSlot(channel, universe, firstSlot + channel, 255, 0);
    }
    return patch;
}

std::size_t DmxPatch::indexOf(unsigned universe) {
    const auto found = std::find(universes_.begin(), universes_.end(), universe);
    if (found != universes_.end()) {
        return static_cast<std::size_t>(found - universes_.begin());
    }
    universes_.push_back(universe);
    dark_.push_back(Frame{});
    return universes_.size() - 1;
}

void DmxPatch::setSlot(unsigned channel, unsigned universe, unsigned slot, std::uint8_t lit,
                       std::uint8_t dark) {
    assert(channel < kLightChannels && slot >= 1 && slot <= kSlots);
    const std::size_t index = indexOf(universe);
    const auto at = static_cast<std::uint16_t>(slot - 1);
    dark_[index][at] = dark;
    lit_[channel].push_back({index, at, lit});
}

void DmxPatch::hold(unsigned universe, unsigned slot, std::uint8_t value) {
    assert(slot >= 1 && slot <= kSlots);
    dark_[indexOf(universe)][slot - 1] = value;
}

bool DmxPatch::lightsAnything() const {
    return std::any_of(lit_.begin(), lit_.end(), [](const auto& slots) { return !slots.empty(); });
}

void DmxPatch::render(std::uint8_t pattern, std::vector<Frame>& frames) const {
    frames = dark_;
    for (unsigned channel = 0; channel < kLightChannels; ++channel) {
        if ((pattern >> channel) & 1u) {
            for (const LitSlot& slot : lit_[channel]) {
                frames[slot.universe][slot.slot] = slot.value;
            }
        }
    }
}

} // namespace zrv
