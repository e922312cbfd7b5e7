#include "SyntheticTrack.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace zrv::bench {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kRate = SyntheticTrack::kSampleRate;

// Uniform in [-1, 1) from the top 24 bits, identical on every standard library.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : engine_(seed) {}
    double next() { return static_cast<double>(engine_() >> 8) / 8388608.0 - 1.0; }

private:
    std::mt19937 engine_;
};

// A kick whose pitch falls from about 150 Hz to 50 Hz, gone within 150 ms.
double kick(double t) {
    if (t < 0.0 || t >= 0.15)
        return 0.0;
    const double phase = kTwoPi * (50.0 * t + 3.0 * (1.0 - std::exp(-t / 0.03)));
    const double attack = std::min(1.0, t / 0.001);
    return 0.8 * attack * std::exp(-t / 0.04) * std::sin(phase);
}

// A bass note with a soft attack and release, fundamental plus a little octave.
double bass(double t, double lengthS, double hz) {
    if (t < 0.0 || t >= lengthS)
        return 0.0;
    const double envelope = std::min({1.0, t / 0.01, (lengthS - t) / 0.03});
    return 0.12 * envelope * (std::sin(kTwoPi * hz * t) + 0.3 * std::sin(2.0 * kTwoPi * hz * t));
}

std::vector<double> beatTimes(const TrackSpec& recipe, Noise& jitter) {
    std::vector<double> times;
    double t = 0.0;
    while (t < recipe.seconds - 0.2) {
        const double late =
            recipe.jitterMs > 0.0 ? (jitter.next() + 1.0) * 0.5 * recipe.jitterMs / 1000.0 : 0.0;
        times.push_back(t + late);
        const bool changed = recipe.secondTempoBpm > 0.0 && t >= recipe.changeAtS - 1e-9;
        t += 60.0 / (changed ? recipe.secondTempoBpm : recipe.tempoBpm);
        // The new tempo starts on a beat of its own at the change.
        if (recipe.secondTempoBpm > 0.0 && !changed && t > recipe.changeAtS)
            t = recipe.changeAtS;
    }
    return times;
}

} // namespace

SyntheticTrack SyntheticTrack::render(const TrackSpec& recipe) {
    SyntheticTrack track;
    Noise jitter(recipe.seed * 2654435761u + 1);
    track.beatTimesS_ = beatTimes(recipe, jitter);
    const auto frames = static_cast<std::size_t>(recipe.seconds * kRate);
    std::vector<double> mix(frames, 0.0);

    const auto addEvent = [&](double startS, double lengthS, auto voice) {
        const auto first = static_cast<std::size_t>(std::max(0.0, std::ceil(startS * kRate)));
        const auto last =
            std::min(frames, static_cast<std::size_t>((startS + lengthS) * kRate) + 1);
        for (std::size_t i = first; i < last; ++i)
            mix[i] += voice(static_cast<double>(i) / kRate - startS);
    };

    constexpr double bassNotesHz[] = {55.0, 65.41, 82.41, 49.0};
    Noise hatNoise(recipe.seed);
    const auto& beats = track.beatTimesS_;
    for (std::size_t b = 0; b < beats.size(); ++b) {
        addEvent(beats[b], 0.15, kick);
        if (!recipe.fullMix)
            continue;
        const double period =
            b + 1 < beats.size() ? beats[b + 1] - beats[b] : 60.0 / recipe.tempoBpm;
        const double hz = bassNotesHz[(b / 4) % 4];
        const double noteLength = 0.4 * period;
        addEvent(beats[b] + period / 2.0, noteLength,
                 [&](double t) { return bass(t, noteLength, hz); });
        for (const double offset : {0.0, period / 2.0}) {
            // A hi-hat: bright noise (the difference of two samples) dying in 40 ms.
            double previous = 0.0;
            addEvent(beats[b] + offset, 0.05, [&](double t) {
                const double white = hatNoise.next();
                const double bright = white - previous;
                previous = white;
                return 0.05 * std::exp(-t / 0.012) * bright;
            });
        }
    }

    Noise bed(recipe.seed + 7);
    const double quietGain = std::pow(10.0, -recipe.quietDb / 20.0);
    track.samples_.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        double s = mix[i];
        if (recipe.fullMix)
            s += 0.006 * bed.next();
        const double t = static_cast<double>(i) / kRate;
        if (t >= recipe.quietFromS && t < recipe.quietToS)
            s *= quietGain;
        track.samples_[i] = static_cast<float>(std::clamp(s, -1.0, 1.0));
    }
    return track;
}

} // namespace zrv::bench
