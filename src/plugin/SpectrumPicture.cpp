#include "SpectrumPicture.h"

#include <cassert>

namespace zrv {

void SpectrumPicture::compose(Raster& bitmap, SpectrumFrame spectrum, std::uint8_t threshold,
                              std::uint8_t bandLeft, std::uint8_t bandRight) {
    assert(bitmap.width() == kWidth && bitmap.height() == kHeight);
    constexpr int kBaseLine = 133;
    constexpr int kLastDrawnBin = 200;

    bitmap.fill(kBackground);
    for (int bin = 1; bin <= kLastDrawnBin; ++bin)
        bitmap.line(bin, kBaseLine, bin, kBaseLine - spectrum[static_cast<std::size_t>(bin)] / 2,
                    kBar);
    const int thresholdY = 130 - threshold / 2;
    bitmap.line(1, thresholdY, kWidth, thresholdY, kThresholdLine);
    // The markers run from below the picture up to, but not into, row 0.
    bitmap.line(bandLeft, 160, bandLeft, 0, kBandMarker);
    bitmap.line(bandRight, 160, bandRight, 0, kBandMarker);
}

} // namespace zrv
