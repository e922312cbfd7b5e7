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

    // How much of a beat grid is followed without a break. A detection is correct when the
    // true beat nearest it is within phaseTol of the true interval and the interval from
    // the previous detection matches the true one within periodTol (the first pair judged on
    // the intervals that follow them); each true beat counts once. CML takes the true grid,
    // AML the best of it, its off-beats, double, and half tempo on odd or even beats. The
    // "c" figures are the longest correct run, the "t" ones all correct detections, both over
    // the larger of the two counts (the field's usual continuity measures, as mir_eval has
    // them). lockS: the first detection of the correct run that lasts to the end, or a
    // negative number when the last detection is not correct.
    struct Continuity {
        double cmlc = 0.0;
        double cmlt = 0.0;
        double amlc = 0.0;
        double amlt = 0.0;
        double lockS = -1.0;
    };
    static Continuity continuity(const std::vector<double>& truthS,
                                 const std::vector<double>& detectedS, double phaseTol = 0.175,
                                 double periodTol = 0.175);

private:
    std::size_t hits_ = 0;
    std::size_t truths_ = 0;
    std::size_t detections_ = 0;
};

} // namespace zrv::bench
