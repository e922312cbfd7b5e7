#pragma once

#include "Rgb.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zrv {

// An RGB picture of our own, so every frame can be checked pixel by pixel
// without a window system. Lines are horizontal or vertical only, cover their
// start point but not their end point (as the original canvas drew them), and
// are clipped to the picture.
class Raster {
public:
    Raster(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb pixel(int x, int y) const;
    // One row, left to right, each pixel packed as 0xffRRGGBB: the layout a window system's
    // 32-bit image takes with a plain copy.
    std::span<const std::uint32_t> row(int y) const;
    friend bool operator==(const Raster&, const Raster&) = default;

    void fill(Rgb colour);
    void line(int x0, int y0, int x1, int y1, Rgb colour);

private:
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

} // namespace zrv
