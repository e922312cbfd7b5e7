#include "Raster.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace zrv {

namespace {
constexpr std::uint32_t pack(Rgb c) {
    return 0xff000000u | std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}
} // namespace

Raster::Raster(int width, int height)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), pack(Rgb{})) {
    assert(width > 0 && height > 0);
}

Rgb Raster::pixel(int x, int y) const {
    assert(contains(x, y));
    const std::uint32_t p = pixels_[index(x, y)];
    return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
            static_cast<std::uint8_t>(p)};
}

std::span<const std::uint32_t> Raster::row(int y) const {
    assert(y >= 0 && y < height_);
    return std::span(pixels_).subspan(index(0, y), static_cast<std::size_t>(width_));
}

void Raster::fill(Rgb colour) {
    std::fill(pixels_.begin(), pixels_.end(), pack(colour));
}

void Raster::line(int x0, int y0, int x1, int y1, Rgb colour) {
    assert(x0 == x1 || y0 == y1);
    const int dx = (x1 > x0) - (x1 < x0);
    const int dy = (y1 > y0) - (y1 < y0);
    const std::uint32_t packed = pack(colour);
    for (int x = x0, y = y0; x != x1 || y != y1; x += dx, y += dy) {
        if (contains(x, y))
            pixels_[index(x, y)] = packed;
    }
}

} // namespace zrv
