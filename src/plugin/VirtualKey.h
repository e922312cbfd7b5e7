#pragma once

#include <cstdint>

namespace zrv {

// The key codes FormKeyDown decides by: arrows as the original platform numbered
// them, letters by their upper-case character code.
enum VirtualKey : std::uint16_t {
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
};

} // namespace zrv
