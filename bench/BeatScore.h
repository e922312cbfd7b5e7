#pragma once

#include <cstddef>
#include <vector>

namespace zrv::bench {

// Scores detected beats against the true ones: a detection within the tolerance of a
// true beat is a hit, and each true beat and each detection counts at most once.
class BeatScore {
public:
    static BeatScore score(const std::vector<double>& truthS, const std::vector<double>& detectedS,
                           double toleranceS);

    std::size_t hits() const { return hits_; }
    std::size_t truths() const { return truths_; }
    std::size_t detections() const { return detections_; }
    double precision() const;
    double recall() const;
    double fMeasure() const;

private:
    std::size_t hits_ = 0;
    std::size_t truths_ = 0;
    std::size_t detections_ = 0;
};

} // namespace zrv::bench
