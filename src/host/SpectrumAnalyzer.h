#pragma once

#include <FftwRealTransform.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zrv {

// Turns the newest 1152 samples of the mono mix into the 576 spectrum levels the
// plug-in reads: Hann window, real FFT, then a decibel scale.
//
// Level scale: 0 dBFS (a full-scale sine centred on its bin) is 255 and every dB
// below it costs 255/60 levels, so -60 dBFS and quieter is 0:
//   full-scale sine            0 dBFS   255
//   sine 20 dB lower         -20 dBFS   170
//   silence                              0
// Sixty decibels spread over the detector's threshold range 8..250 puts a kick in
// mixed music (typically -10..0 dBFS in the lowest bins) well above the bass line
// between kicks (-25..-15 dBFS), with four levels per dB for the regulation to walk.
class SpectrumAnalyzer {
public:
    static constexpr std::size_t kWindowSize = 1152;
    static constexpr std::size_t kBins = 576;
    static constexpr double kFloorDb = -60.0;

    using Levels = std::array<std::uint8_t, kBins>;

    SpectrumAnalyzer();

    Levels analyze(std::span<const float> monoSamples);
    static std::uint8_t levelForDb(double dbfs);

private:
    FftwRealTransform fft_;
    std::vector<double> window_;
};

} // namespace zrv
