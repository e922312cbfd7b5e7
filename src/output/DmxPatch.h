#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace zrv {

// Where the eight light channels land in DMX: the slots each channel sets, with a value when it
// is lit and one when it is dark, and slots held at one value whatever the channels do (master
// dimmers, modes). A slot set by several channels is lit when any of them is.
class DmxPatch {
public:
    static constexpr unsigned kSlots = 512;
    static constexpr unsigned kLightChannels = 8;
    static constexpr unsigned kLastUniverse = std::numeric_limits<unsigned>::max();
    using Frame = std::array<std::uint8_t, kSlots>;

    // Light channel n on slot firstSlot + n - 1 of the universe, 255 when lit: the desk's
    // DMX output without a patch file.
    static DmxPatch plain(unsigned universe, unsigned firstSlot);

    // channel counts from 0, slot from 1. A slot keeps the values given to it first.
    void setSlot(unsigned channel, unsigned universe, unsigned slot, std::uint8_t lit,
                 std::uint8_t dark);
    void hold(unsigned universe, unsigned slot, std::uint8_t value);

    // The universes the patch writes, in the order they were first named.
    const std::vector<unsigned>& universes() const { return universes_; }
    bool lightsAnything() const;

    // The frame of every universe, in the order of universes(), when the channels whose bits
    // are set in pattern are lit.
    void render(std::uint8_t pattern, std::vector<Frame>& frames) const;

private:
    struct LitSlot {
        std::size_t universe; // index into universes_
        std::uint16_t slot;   // from 0
        std::uint8_t value;
    };

    std::size_t indexOf(unsigned universe);

    std::vector<unsigned> universes_;
    std::vector<Frame> dark_;
    std::array<std::vector<LitSlot>, kLightChannels> lit_;
};

} // namespace zrv
