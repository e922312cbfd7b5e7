#include "DemoGroove.h"

#include <cmath>
#include <numbers>

namespace zrv {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A fixed hash of the frame number: noise that is the same on every run.
double noiseAt(std::int64_t frame) {
    auto x = static_cast<std::uint64_t>(frame) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    return static_cast<double>(x >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
}

double kick(double t) {
    if (t >= 0.15)
        return 0.0;
    // Pitch falls from 150 Hz to 50 Hz; the phase is the integral of that sweep.
    const double phase = kTwoPi * (50.0 * t + 100.0 * 0.03 * (1.0 - std::exp(-t / 0.03)));
    return 0.9 * std::exp(-t / 0.02) * std::sin(phase);
}

double bass(double t) {
    return 0.025 * std::exp(-t / 0.1) * std::sin(kTwoPi * 110.0 * t);
}

double hihat(std::int64_t frame, double t) {
    if (t >= 0.05)
        return 0.0;
    // The difference of successive noise values leaves only the top of the spectrum.
    return 0.08 * std::exp(-t / 0.01) * (noiseAt(frame) - noiseAt(frame - 1)) * 0.5;
}

} // namespace

float DemoGroove::sampleAt(std::int64_t frame) {
    const std::int64_t inBeat = frame % kBeatFrames;
    const double tBeat = static_cast<double>(inBeat) / kSampleRate;
    const double half = 0.25;
    const double tEighth = std::fmod(tBeat, half);
    double s = kick(tBeat) + hihat(frame, tEighth);
    if (tBeat >= half)
        s += bass(tBeat - half);
    return static_cast<float>(s);
}

std::size_t DemoGroove::read(std::span<float> interleaved) {
    const std::size_t frames = interleaved.size() / kChannels;
    for (std::size_t i = 0; i < frames; ++i) {
        const float s = sampleAt(position_++);
        interleaved[i * kChannels] = s;
        interleaved[i * kChannels + 1] = s;
    }
    return frames;
}

} // namespace zrv
