/*
 * Splits each hop into bands, stores every band's energy in a ring of two windows, and turns the
 * newer window into a level and its difference from the older one into a rise. The filters carry
 * their state from call to call, so hops have to arrive in order and without gaps.
 */
#include "BandBank.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace zrv {

namespace {
constexpr std::array<double, BandBank::kBands> kCentresHz = {35,  50,  70,   100,  140,  200,  280,
                                                             400, 700, 1400, 2800, 5600, 11000};
constexpr double kQ = 1.4;
// Keeps the logarithm finite when a band is silent.
constexpr double kFloorPower = 1e-10; // -100 dBFS
} // namespace

BandBank::BandBank(int sampleRate, int hopFrames, int windowHops)
    : hopEnergy_(static_cast<std::size_t>(2 * windowHops)),
      windowHops_(static_cast<std::size_t>(windowHops)),
      windowFrames_(static_cast<double>(hopFrames) * windowHops) {
    assert(sampleRate > 0 && hopFrames > 0 && windowHops > 0);
    for (std::size_t b = 0; b < kBands; ++b) {
        // Two equal band passes in a row: steeper skirts, so a band hears its own octave.
        const double hz = std::min(kCentresHz[b], 0.45 * sampleRate);
        // The centre is capped below half the sample rate: at 16000 Hz the cap is 7200 Hz, which
        // the 11000 Hz band takes.
        const Biquad f = Biquad::bandPass(hz, kQ, sampleRate);
        filters_[b] = {f, f};
    }
    for (auto& e : hopEnergy_)
        e.fill(0.0);
}

void BandBank::push(const float* samples, std::size_t count) {
    auto& energy = hopEnergy_[next_];
    for (std::size_t b = 0; b < kBands; ++b) {
        auto& [first, second] = filters_[b];
        double sum = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            const double y = second.run(first.run(samples[i]));
            sum += y * y;
        }
        energy[b] = sum;
    }
    next_ = (next_ + 1) % hopEnergy_.size();
    for (std::size_t b = 0; b < kBands; ++b) {
        double current = 0.0;
        double before = 0.0;
        for (std::size_t i = 0; i < hopEnergy_.size(); ++i) {
            // next_ now points at the oldest hop, so i counts back from the newest; adding the
            // size first avoids unsigned wrap-around. With windowHops_ 2 and next_ 1, slots 0 and
            // 3 are current, 2 and 1 before.
            const std::size_t age = (next_ + hopEnergy_.size() - 1 - i) % hopEnergy_.size();
            (i < windowHops_ ? current : before) += hopEnergy_[age][b];
        }
        levelsDb_[b] = 10.0 * std::log10(current / windowFrames_ + kFloorPower);
        risesDb_[b] = levelsDb_[b] - 10.0 * std::log10(before / windowFrames_ + kFloorPower);
    }
}

} // namespace zrv
