#pragma once

#include "BandBank.h"

#include <array>
#include <cstddef>

namespace zrv {

// Three onset functions over one bank of band passes, hop by hop: the low bands (the kick,
// the bass), the mid bands (snare bodies, chords, voices) and the whole spectrum (a
// spectral flux that also hears hi-hats and cymbals). Each is the sum of how far the bands'
// amplitudes rose, each against its own recent loudest, so the function reads alike on loud
// and quiet masters, a soft instrument starting in a quiet band counts for little, and
// near-silence does not flicker.
class OnsetBands {
public:
    struct Hop {
        double low = 0.0;
        double mid = 0.0;
        double flux = 0.0;
        double levelDb = -100.0; // the whole spectrum's level, dB re full scale
        double lowPower = 0.0;   // the low bands' power, linear
    };

    OnsetBands(int sampleRate, int hopFrames);

    Hop push(const float* samples, std::size_t count);

private:
    BandBank bands_;
    std::array<double, BandBank::kBands> loudestDb_{};
    const double fallDbPerHop_;
};

} // namespace zrv
