#include "SpectrumAnalyzer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace zrv {

SpectrumAnalyzer::SpectrumAnalyzer() : fft_(kWindowSize), window_(kWindowSize) {
    // Periodic Hann: its coefficients sum to exactly N/2, which the scale relies on.
    for (std::size_t n = 0; n < kWindowSize; ++n)
        window_[n] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n) /
                                          static_cast<double>(kWindowSize));
}

std::uint8_t SpectrumAnalyzer::levelForDb(double dbfs) {
    const double level = std::round(255.0 * (dbfs - kFloorDb) / -kFloorDb);
    return static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
}

SpectrumAnalyzer::Levels SpectrumAnalyzer::analyze(std::span<const float> monoSamples) {
    assert(monoSamples.size() == kWindowSize);
    auto in = fft_.input();
    for (std::size_t n = 0; n < kWindowSize; ++n)
        in[n] = static_cast<double>(monoSamples[n]) * window_[n];
    fft_.execute();

    // A full-scale sine on a bin's centre gives |X| = N/4 with this window.
    constexpr double fullScale = static_cast<double>(kWindowSize) / 4.0;
    const auto out = fft_.output();
    Levels levels{};
    for (std::size_t k = 0; k < kBins; ++k) {
        const double magnitude = std::abs(out[k]) / fullScale;
        levels[k] = magnitude > 0.0 ? levelForDb(20.0 * std::log10(magnitude)) : 0;
    }
    return levels;
}

} // namespace zrv
