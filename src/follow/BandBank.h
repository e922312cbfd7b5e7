#pragma once

#include "Biquad.h"

#include <array>
#include <cstddef>
#include <vector>

namespace zrv {

// The sound's spectral shape, hop by hop: a bank of band-pass filters from 35 Hz to 11 kHz,
// each band's energy over a short window, and how many dB it rose against the window before.
// A kick rises in the lowest bands with a click on top; a bass note rises at its own pitch.
class BandBank {
public:
    static constexpr std::size_t kBands = 13;
    using Levels = std::array<double, kBands>;

    BandBank(int sampleRate, int hopFrames, int windowHops);

    // One hop of mono samples.
    void push(const float* samples, std::size_t count);

    const Levels& levelsDb() const { return levelsDb_; }
    const Levels& risesDb() const { return risesDb_; }

private:
    std::array<std::array<Biquad, 2>, kBands> filters_;
    std::vector<std::array<double, kBands>> hopEnergy_; // the last 2 x windowHops, a ring
    std::size_t next_ = 0;
    const std::size_t windowHops_;
    const double windowFrames_;
    Levels levelsDb_{};
    Levels risesDb_{};
};

} // namespace zrv
