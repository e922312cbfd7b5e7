#pragma once

#include <cstddef>
#include <vector>

namespace zrv {

// The tempo of the last few seconds of an onset function: its autocorrelation, summed over
// the first multiples of each candidate period (a comb), weighted towards 120 BPM so that of
// two metrical levels that both fit the one nearer it wins, and followed from look to look by
// a forward pass over the candidates that lets the tempo drift a little each time and jump
// (a song change) only when the new one keeps winning.
class TempoInduction {
public:
    static constexpr double kMinBpm = 60.0;
    static constexpr double kMaxBpm = 210.0;

    explicit TempoInduction(double hopSeconds);

    // onset: the newest onset values, oldest first (a few seconds of them). Returns the bpm.
    double update(const std::vector<double>& onset);
    void reset();

    double bpm() const { return bpm_; }
    // How the winner's comb stands out of the others, 0..1: 0 when the onsets show no pulse.
    double clarity() const { return clarity_; }

private:
    double combAt(const std::vector<double>& acf, double lagHops) const;

    const double hopSeconds_;
    std::vector<double> bpms_;
    std::vector<double> prior_;
    std::vector<double> belief_;
    double bpm_ = 0.0;
    double clarity_ = 0.0;
};

} // namespace zrv
