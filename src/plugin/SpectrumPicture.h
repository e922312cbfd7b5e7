#pragma once

#include "Raster.h"
#include "Rgb.h"
#include "vis_contract.h"

#include <cstdint>
#include <span>

namespace zrv {

using SpectrumFrame = std::span<const std::uint8_t, VIS_SPECTRUM_BINS>;

// Draws one frame of the spectrum view: green bars for bins 1..200, the aqua
// threshold line and the two red band markers, on black.
class SpectrumPicture {
public:
    static constexpr int kWidth = 205;
    static constexpr int kHeight = 145;
    static constexpr Rgb kBackground{0, 0, 0};
    static constexpr Rgb kBar{0, 128, 0};
    static constexpr Rgb kThresholdLine{0, 255, 255};
    static constexpr Rgb kBandMarker{255, 0, 0};

    static void compose(Raster& bitmap, SpectrumFrame spectrum, std::uint8_t threshold,
                        std::uint8_t bandLeft, std::uint8_t bandRight);
};

} // namespace zrv
