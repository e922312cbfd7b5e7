#pragma once

// Signals made up for the follower's tests: kicks, a bass line, hi-hats, snares, pads,
// silence, at 44.1 kHz.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

namespace zrv::test {

inline constexpr int kRate = 44100;

inline std::int64_t frameAt(double seconds) {
    return static_cast<std::int64_t>(std::lround(seconds * kRate));
}

// A kick at onset: its pitch falls from 150 to 50 Hz and it dies away within 150 ms; the
// beater's click on the head sounds over its first 3 ms.
inline void addKick(std::vector<float>& audio, std::int64_t onset, double gain = 0.8) {
    std::uint32_t seed = 7;
    for (std::int64_t i = 0; i < frameAt(0.15) && onset + i < std::ssize(audio); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double phase =
            2.0 * std::numbers::pi * (50.0 * t + 3.0 * (1.0 - std::exp(-t / 0.03)));
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
        const double click = 0.5 * std::exp(-t / 0.002) * noise;
        audio[static_cast<std::size_t>(onset + i)] +=
            static_cast<float>(gain * (std::exp(-t / 0.03) * std::sin(phase) + click));
    }
}

// A legato bass line of eighth notes at 120 BPM walking over four low notes, each note
// leaning in with a soft accent, as a bass player plays without a drummer.
inline void addBassLine(std::vector<float>& audio, std::int64_t from, std::int64_t to,
                        double gain = 0.4) {
    const double notesHz[] = {55.0, 65.4, 73.4, 82.4};
    const std::int64_t noteFrames = frameAt(0.25);
    double phase = 0.0;
    for (std::int64_t i = from; i < to && i < std::ssize(audio); ++i) {
        const std::int64_t note = (i - from) / noteFrames;
        const double inNote = static_cast<double>((i - from) % noteFrames) / kRate;
        const double accent = 0.8 + 0.2 * std::min(1.0, inNote / 0.04) * std::exp(-inNote / 0.2);
        // The line comes in gently over its first half second, as a fade-in does.
        const double fadeIn = std::min(1.0, static_cast<double>(i - from) / frameAt(0.5));
        phase += 2.0 * std::numbers::pi * notesHz[note % 4] / kRate;
        // Fundamental and two harmonics, as a rounded bass sound.
        const double tone =
            std::sin(phase) + 0.5 * std::sin(2.0 * phase) + 0.25 * std::sin(3.0 * phase);
        audio[static_cast<std::size_t>(i)] +=
            static_cast<float>(gain * fadeIn * accent * tone / 1.75);
    }
}

// Kicks every period from `from` up to `to` (seconds); returns their onsets.
inline std::vector<std::int64_t> addKicks(std::vector<float>& audio, double from, double to,
                                          double bpm) {
    std::vector<std::int64_t> onsets;
    for (double t = from; t < to - 1e-9; t += 60.0 / bpm) {
        onsets.push_back(frameAt(t));
        addKick(audio, onsets.back());
    }
    return onsets;
}

// A noise burst: a hi-hat when short and bright, a snare when longer and with a body.
inline void addNoiseHit(std::vector<float>& audio, std::int64_t onset, double decayS, double gain,
                        double bodyHz = 0.0) {
    std::uint32_t seed = static_cast<std::uint32_t>(onset) * 2654435761u + 1;
    double previous = 0.0;
    for (std::int64_t i = 0; i < frameAt(6 * decayS) && onset + i < std::ssize(audio); ++i) {
        const double t = static_cast<double>(i) / kRate;
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
        // The difference of two samples takes the low end out of the noise.
        double y = bodyHz > 0.0 ? noise : noise - previous;
        previous = noise;
        if (bodyHz > 0.0)
            y = 0.6 * y + std::sin(2.0 * std::numbers::pi * bodyHz * t);
        audio[static_cast<std::size_t>(onset + i)] +=
            static_cast<float>(gain * std::exp(-t / decayS) * y);
    }
}

inline void addHat(std::vector<float>& audio, std::int64_t onset, double gain = 0.15) {
    addNoiseHit(audio, onset, 0.015, gain);
}

inline void addSnare(std::vector<float>& audio, std::int64_t onset, double gain = 0.4) {
    addNoiseHit(audio, onset, 0.05, gain, 190.0);
}

// A chord of sine tones that swells in and out over `swellS` and holds between.
inline void addChord(std::vector<float>& audio, double from, double to,
                     std::span<const double> chordHz, double gain, double swellS) {
    for (std::int64_t i = frameAt(from); i < frameAt(to) && i < std::ssize(audio); ++i) {
        const double t = static_cast<double>(i - frameAt(from)) / kRate;
        const double swell = std::min(1.0, t / swellS) * std::min(1.0, (to - from - t) / swellS);
        double y = 0.0;
        for (const double hz : chordHz)
            y += std::sin(2.0 * std::numbers::pi * hz * t) / static_cast<double>(chordHz.size());
        audio[static_cast<std::size_t>(i)] += static_cast<float>(gain * swell * y);
    }
}

// A pad: a sustained chord that swells in over half a second and holds, no onsets to speak of.
inline void addPad(std::vector<float>& audio, double from, double to, double gain = 0.15) {
    const double aMajor[] = {220.0, 277.2, 329.6};
    addChord(audio, from, to, aMajor, gain, 0.5);
}

} // namespace zrv::test
