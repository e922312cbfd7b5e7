#include "Raster.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zrv::Raster;
using zrv::Rgb;

constexpr Rgb kInk{1, 2, 3};

// The picture as text, '#' for ink and '.' for background, one row per line.
std::string render(const Raster& raster) {
    std::string text;
    for (int y = 0; y < raster.height(); ++y) {
        for (int x = 0; x < raster.width(); ++x)
            text += raster.pixel(x, y) == kInk ? '#' : '.';
        text += '\n';
    }
    return text;
}

struct LineCase {
    const char* name;
    int x0, y0, x1, y1;
    const char* expected;
};

class RasterLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(RasterLineTest, CoversStartNotEndAndClips) {
    const LineCase& c = GetParam();
    Raster raster(5, 3);
    raster.line(c.x0, c.y0, c.x1, c.y1, kInk);
    EXPECT_EQ(render(raster), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RasterLineTest,
    testing::Values(LineCase{"rightwards", 1, 1, 4, 1, ".....\n.###.\n.....\n"},
                    LineCase{"leftwards", 4, 1, 1, 1, ".....\n..###\n.....\n"},
                    LineCase{"downwards", 2, 0, 2, 2, "..#..\n..#..\n.....\n"},
                    LineCase{"upwards", 2, 2, 2, 0, ".....\n..#..\n..#..\n"},
                    LineCase{"single point is nothing", 2, 1, 2, 1, ".....\n.....\n.....\n"},
                    LineCase{"clipped at both ends", -3, 0, 9, 0, "#####\n.....\n.....\n"},
                    LineCase{"from below the picture up", 0, 9, 0, 0, ".....\n#....\n#....\n"},
                    LineCase{"wholly outside", 7, 1, 7, 3, ".....\n.....\n.....\n"}),
    [](const testing::TestParamInfo<LineCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(RasterTest, FillCoversEveryPixel) {
    Raster raster(3, 2);
    EXPECT_EQ(render(raster), "...\n...\n");
    raster.fill(kInk);
    EXPECT_EQ(render(raster), "###\n###\n");
}

} // namespace
