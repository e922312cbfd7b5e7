#pragma once

#include <cstddef>
#include <vector>

namespace zrv {

// A threshold that follows the music: the median of the last values plus a multiple of
// their spread (the mean distance from that median), so it sits just above whatever the
// onset function does between kicks, loud or quiet.
class AdaptiveThreshold {
public:
    AdaptiveThreshold(std::size_t history, double spreadFactor);

    // Takes one value and returns the threshold from the values before it.
    double push(double value);

private:
    void recompute();

    std::vector<double> ring_;
    std::vector<double> sorted_; // scratch
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    std::size_t sinceRecompute_ = 0;
    const double spreadFactor_;
    double threshold_ = 0.0;
};

} // namespace zrv
