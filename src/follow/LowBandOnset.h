#pragma once

#include "Biquad.h"

#include <array>
#include <cstddef>
#include <vector>

namespace zrv {

// The kick's onset function: the audio is band-passed to about 40..150 Hz, its energy is
// taken over a short window every hop, and each hop yields how many dB that energy rose
// against the window just before it. A kick jumps by 10 dB and more within a few ms; a bass
// note that follows another rises far less, and a decaying tail falls.
class LowBandOnset {
public:
    struct Hop {
        double levelDb; // energy of the band over the last window, dB re full scale
        double riseDb;  // levelDb minus the level one window earlier
    };

    LowBandOnset(int sampleRate, int hopFrames, int windowHops, double lowHz = 40.0,
                 double highHz = 150.0);

    // One hop of mono samples; returns its level and rise.
    Hop push(const float* samples, std::size_t count);

private:
    std::array<Biquad, 3> band_;
    std::vector<double> hopEnergy_; // the last windowHops * 2 hop energies, a ring
    std::size_t next_ = 0;
    const std::size_t windowHops_;
    const double windowFrames_;
};

} // namespace zrv
