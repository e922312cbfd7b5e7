#pragma once

#include "Rgb.h"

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
    // Rows top to bottom, each left to right.
    const std::vector<Rgb>& pixels() const { return pixels_; }

    void fill(Rgb colour);
    void line(int x0, int y0, int x1, int y1, Rgb colour);

private:
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};

} // namespace zrv
