#pragma once

#include "TrackSpec.h"

#include <vector>

namespace zrv::bench {

// Renders a track recipe to mono samples and the exact times of its beats (the kick
// onsets), the ground truth the detectors are scored against. The same recipe always
// gives the same samples: the noise comes from a seeded mt19937, whose sequence the
// standard fixes, and is scaled by hand rather than by a library distribution.
class SyntheticTrack {
public:
    static constexpr int kSampleRate = 44100;

    static SyntheticTrack render(const TrackSpec& recipe);

    const std::vector<float>& samples() const { return samples_; }
    const std::vector<double>& beatTimesS() const { return beatTimesS_; }

private:
    std::vector<float> samples_;
    std::vector<double> beatTimesS_;
};

} // namespace zrv::bench
