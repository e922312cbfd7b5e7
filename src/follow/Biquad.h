#pragma once

namespace zrv {

// A second-order section in direct form I, in double so 35 Hz at 48 kHz stays stable.
// The designs are the audio cookbook's (RBJ) low, high and band pass.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    static Biquad lowPass(double hz, double q, int rate);
    static Biquad highPass(double hz, double q, int rate);
    // Unity gain at hz.
    static Biquad bandPass(double hz, double q, int rate);
};

} // namespace zrv
