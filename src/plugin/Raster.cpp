#include "Raster.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace zrv {

Raster::Raster(int width, int height)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    assert(width > 0 && height > 0);
}

Rgb Raster::pixel(int x, int y) const {
    assert(contains(x, y));
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

void Raster::fill(Rgb colour) {
    std::fill(pixels_.begin(), pixels_.end(), colour);
}

void Raster::line(int x0, int y0, int x1, int y1, Rgb colour) {
    assert(x0 == x1 || y0 == y1);
    const int dx = (x1 > x0) - (x1 < x0);
    const int dy = (y1 > y0) - (y1 < y0);
    for (int x = x0, y = y0; x != x1 || y != y1; x += dx, y += dy) {
        if (contains(x, y))
            pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                    static_cast<std::size_t>(x)] = colour;
    }
}

} // namespace zrv
