#include "LowBandOnset.h"

#include <cassert>
#include <cmath>
#include <numbers>

namespace zrv {

namespace {
// Below this a window counts as silence; it keeps the rise of near-silence finite.
constexpr double kFloorPower = 1e-10; // -100 dBFS
} // namespace

LowBandOnset::LowBandOnset(int sampleRate, int hopFrames, int windowHops, double lowHz,
                           double highHz)
    : band_{Biquad::highPass(lowHz, std::numbers::sqrt2 / 2.0, sampleRate),
            // A fourth-order Butterworth low pass keeps the snare's body out.
            Biquad::lowPass(highHz, 0.5412, sampleRate),
            Biquad::lowPass(highHz, 1.3066, sampleRate)},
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
