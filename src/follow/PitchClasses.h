#pragma once

#include <FftwRealTransform.h>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace zrv {

// How strongly each of the twelve pitch classes sounds in the last ~90 ms, taken every
// ~23 ms. Chords and bass notes change mostly on the beat and most of all on the first beat
// of a bar, so where this profile changes tells the bar's start better than loudness does.
class PitchClasses {
public:
    using Profile = std::array<double, 12>;

    explicit PitchClasses(int sampleRate);

    // Feeds mono samples; returns the profile when one falls due within them.
    std::optional<Profile> push(std::span<const float> samples);

    // 0 where two profiles (or sums of them) are alike, up to 1 where they share nothing.
    static double change(const Profile& a, const Profile& b);

private:
    std::size_t every_;
    FftwRealTransform fft_;
    std::vector<double> window_;
    std::vector<float> recent_; // the last fft_.size() samples, a ring
    std::size_t write_ = 0;     // where the next sample goes, the oldest one there
    std::vector<int> classOf_;  // each bin's pitch class, -1 outside the range heard
    std::size_t sinceProfile_ = 0;
};

} // namespace zrv
