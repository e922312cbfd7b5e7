#pragma once

#include <cstdint>

namespace zrv {

// One pixel's colour, 8 bits per component.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

} // namespace zrv
