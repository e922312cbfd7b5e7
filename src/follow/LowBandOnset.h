#pragma once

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
    // A second-order section in direct form I, in double so 40 Hz at 48 kHz stays stable.
    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double run(double x);
    };
    static Biquad lowPass(double hz, double q, int rate);
    static Biquad highPass(double hz, double q, int rate);

    std::array<Biquad, 3> band_;
    std::vector<double> hopEnergy_; // the last windowHops * 2 hop energies, a ring
    std::size_t next_ = 0;
    const std::size_t windowHops_;
    const double windowFrames_;
};

} // namespace zrv
