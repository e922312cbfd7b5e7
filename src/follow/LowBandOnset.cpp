#include "LowBandOnset.h"

#include <cassert>
#include <cmath>
#include <numbers>

namespace zrv {

namespace {
// Below this a window counts as silence; it keeps the rise of near-silence finite.
constexpr double kFloorPower = 1e-10; // -100 dBFS
} // namespace

double LowBandOnset::Biquad::run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

LowBandOnset::Biquad LowBandOnset::lowPass(double hz, double q, int rate) {
    const double w = 2.0 * std::numbers::pi * hz / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    Biquad f;
    f.b0 = (1.0 - std::cos(w)) / 2.0 / a0;
    f.b1 = (1.0 - std::cos(w)) / a0;
    f.b2 = f.b0;
    f.a1 = -2.0 * std::cos(w) / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
}

LowBandOnset::Biquad LowBandOnset::highPass(double hz, double q, int rate) {
    const double w = 2.0 * std::numbers::pi * hz / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    Biquad f;
    f.b0 = (1.0 + std::cos(w)) / 2.0 / a0;
    f.b1 = -(1.0 + std::cos(w)) / a0;
    f.b2 = f.b0;
    f.a1 = -2.0 * std::cos(w) / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
}

LowBandOnset::LowBandOnset(int sampleRate, int hopFrames, int windowHops, double lowHz,
                           double highHz)
    : band_{highPass(lowHz, std::numbers::sqrt2 / 2.0, sampleRate),
            // A fourth-order Butterworth low pass keeps the snare's body out.
            lowPass(highHz, 0.5412, sampleRate), lowPass(highHz, 1.3066, sampleRate)},
      hopEnergy_(static_cast<std::size_t>(2 * windowHops), 0.0),
      windowHops_(static_cast<std::size_t>(windowHops)),
      windowFrames_(static_cast<double>(hopFrames) * windowHops) {
    assert(sampleRate > 0 && hopFrames > 0 && windowHops > 0);
}

LowBandOnset::Hop LowBandOnset::push(const float* samples, std::size_t count) {
    double energy = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        double y = samples[i];
        for (auto& section : band_)
            y = section.run(y);
        energy += y * y;
    }
    hopEnergy_[next_] = energy;
    next_ = (next_ + 1) % hopEnergy_.size();
    // The ring holds the current window (newest windowHops) and the one before it.
    double current = 0.0;
    double before = 0.0;
    for (std::size_t i = 0; i < hopEnergy_.size(); ++i) {
        const std::size_t age = (next_ + hopEnergy_.size() - 1 - i) % hopEnergy_.size();
        (i < windowHops_ ? current : before) += hopEnergy_[age];
    }
    const double levelDb = 10.0 * std::log10(current / windowFrames_ + kFloorPower);
    const double beforeDb = 10.0 * std::log10(before / windowFrames_ + kFloorPower);
    return {levelDb, levelDb - beforeDb};
}

} // namespace zrv
