#include "Biquad.h"

#include <cmath>
#include <numbers>

namespace zrv {

namespace {
struct Angles {
    double cosW, alpha, a0;
};
Angles anglesOf(double hz, double q, int rate) {
    const double w = 2.0 * std::numbers::pi * hz / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    return {std::cos(w), alpha, 1.0 + alpha};
}
} // namespace

Biquad Biquad::lowPass(double hz, double q, int rate) {
    const auto [c, alpha, a0] = anglesOf(hz, q, rate);
    Biquad f;
    f.b0 = (1.0 - c) / 2.0 / a0;
    f.b1 = (1.0 - c) / a0;
    f.b2 = f.b0;
    f.a1 = -2.0 * c / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
}

Biquad Biquad::highPass(double hz, double q, int rate) {
    const auto [c, alpha, a0] = anglesOf(hz, q, rate);
    Biquad f;
    f.b0 = (1.0 + c) / 2.0 / a0;
    f.b1 = -(1.0 + c) / a0;
    f.b2 = f.b0;
    f.a1 = -2.0 * c / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
}

Biquad Biquad::bandPass(double hz, double q, int rate) {
    const auto [c, alpha, a0] = anglesOf(hz, q, rate);
    Biquad f;
    f.b0 = alpha / a0;
    f.b1 = 0.0;
    f.b2 = -alpha / a0;
    f.a1 = -2.0 * c / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
}

} // namespace zrv
