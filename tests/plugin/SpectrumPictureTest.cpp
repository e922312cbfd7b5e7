#include "SpectrumPicture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

using zrv::Raster;
using zrv::Rgb;
using zrv::SpectrumPicture;

constexpr Rgb kBlack = SpectrumPicture::kBackground;
constexpr Rgb kGreen{0, 128, 0};
constexpr Rgb kAqua{0, 255, 255};
constexpr Rgb kRed{255, 0, 0};

using Spectrum = std::array<std::uint8_t, VIS_SPECTRUM_BINS>;

// The expected picture, painted pixel run by pixel run with inclusive coordinates.
class ExpectedPicture {
public:
    ExpectedPicture() : raster_(205, 145) { raster_.fill(kBlack); }
    ExpectedPicture& column(int x, int top, int bottom, Rgb colour) {
        for (int y = top; y <= bottom; ++y)
            set(x, y, colour);
        return *this;
    }
    ExpectedPicture& row(int y, int left, int right, Rgb colour) {
        for (int x = left; x <= right; ++x)
            set(x, y, colour);
        return *this;
    }
    const Raster& raster() const { return raster_; }

private:
    void set(int x, int y, Rgb colour) {
        // Raster has no pixel setter: a one-pixel line is the pixel itself.
        raster_.line(x, y, x + 1, y, colour);
    }
    Raster raster_;
};

void expectSamePicture(const Raster& actual, const Raster& expected) {
    ASSERT_EQ(actual.width(), expected.width());
    ASSERT_EQ(actual.height(), expected.height());
    int mismatches = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const Rgb a = actual.pixel(x, y);
            const Rgb e = expected.pixel(x, y);
            if (a != e && ++mismatches <= 10)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(a.red) << ","
                              << int(a.green) << "," << int(a.blue) << " instead of " << int(e.red)
                              << "," << int(e.green) << "," << int(e.blue);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

Raster compose(const Spectrum& spectrum, std::uint8_t threshold, std::uint8_t left,
               std::uint8_t right) {
    Raster picture(205, 145);
    picture.fill(Rgb{9, 9, 9}); // every frame starts from black, whatever was there
    SpectrumPicture::compose(picture, spectrum, threshold, left, right);
    return picture;
}

TEST(SpectrumPictureTest, SilenceShowsOnlyThresholdAndBandAtStartValues) {
    const Spectrum silence{};
    // threshold 125: y = 130 - 62; markers run from row 144 up to row 1, never row 0.
    ExpectedPicture expected;
    expected.row(68, 1, 204, kAqua).column(0, 1, 144, kRed).column(5, 1, 144, kRed);
    expectSamePicture(compose(silence, 125, 0, 5), expected.raster());
}

TEST(SpectrumPictureTest, BarsStandOnTheBaseLineAndOnlyBinsOneToTwoHundredShow) {
    Spectrum spectrum{};
    spectrum[0] = 255;   // in the band check only, never drawn
    spectrum[1] = 255;   // 127 pixels: rows 7..133
    spectrum[2] = 1;     // half of 1 is 0: nothing
    spectrum[3] = 2;     // one pixel on the base line
    spectrum[100] = 200; // 100 pixels: rows 34..133
    spectrum[200] = 254; // under the right marker
    spectrum[201] = 255; // beyond the view
    // threshold 250: y = 5; band 200..200: both markers in column 200.
    ExpectedPicture expected;
    expected.column(1, 7, 133, kGreen)
        .column(3, 133, 133, kGreen)
        .column(100, 34, 133, kGreen)
        .column(200, 7, 133, kGreen)
        .row(5, 1, 204, kAqua)
        .column(200, 1, 144, kRed);
    expectSamePicture(compose(spectrum, 250, 200, 200), expected.raster());
}

TEST(SpectrumPictureTest, ThresholdLineCrossesBarsAndMarkersCrossTheLine) {
    Spectrum spectrum{};
    spectrum[50] = 100; // rows 84..133, crossed by the line at 126
    spectrum[60] = 7;   // rows 131..133, below the line
    // threshold 8: y = 126; band 40..45.
    ExpectedPicture expected;
    expected.column(50, 84, 133, kGreen)
        .column(60, 131, 133, kGreen)
        .row(126, 1, 204, kAqua)
        .column(40, 1, 144, kRed)
        .column(45, 1, 144, kRed);
    expectSamePicture(compose(spectrum, 8, 40, 45), expected.raster());
}

} // namespace
