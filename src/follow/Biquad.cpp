#include "Biquad.h"

#include <cmath>
#include <numbers>

namespace zrv {

namespace {
struct Angles {
    double cosW, alpha;
};
Angles anglesOf(double hz, double q, int rate) {
    const double w = 2.0 * std::numbers::pi * hz / rate;
    return {std::cos(w), std::sin(w) / (2.0 * q)};
}
// The three designs share their poles; only the zeros differ.
Biquad withZeros(const Angles& angles, double b0, double b1, double b2) {
    const double a0 = 1.0 + angles.alpha;
    Biquad f;
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = -2.0 * angles.cosW / a0;
    f.a2 = (1.0 - angles.alpha) / a0;
    return f;
}
} // namespace

Biquad Biquad::lowPass(double hz, double q, int rate) {
    const Angles angles = anglesOf(hz, q, rate);
    const double c = angles.cosW;
    return withZeros(angles, (1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0);
}

Biquad Biquad::highPass(double hz, double q, int rate) {
    const Angles angles = anglesOf(hz, q, rate);
    const double c = angles.cosW;
    return withZeros(angles, (1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0);
}

Biquad Biquad::bandPass(double hz, double q, int rate) {
    const Angles angles = anglesOf(hz, q, rate);
    return withZeros(angles, angles.alpha, 0.0, -angles.alpha);
}

} // namespace zrv
