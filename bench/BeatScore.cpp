#include "BeatScore.h"

#include <algorithm>

namespace zrv::bench {

BeatScore BeatScore::score(const std::vector<double>& truthS, const std::vector<double>& detectedS,
                           double toleranceS) {
    std::vector<double> truth = truthS;
    std::vector<double> detected = detectedS;
    std::sort(truth.begin(), truth.end());
    std::sort(detected.begin(), detected.end());
    BeatScore result;
    result.truths_ = truth.size();
    result.detections_ = detected.size();
    // On a line with one tolerance for all, pairing each true beat with the earliest
    // detection still free inside its window gives the largest number of pairs.
    std::size_t next = 0;
    for (const double t : truth) {
        while (next < detected.size() && detected[next] < t - toleranceS)
            ++next;
        if (next < detected.size() && detected[next] <= t + toleranceS) {
            ++result.hits_;
            ++next;
        }
    }
    return result;
}

double BeatScore::precision() const {
    return detections_ == 0 ? 0.0 : static_cast<double>(hits_) / static_cast<double>(detections_);
}

double BeatScore::recall() const {
    return truths_ == 0 ? 0.0 : static_cast<double>(hits_) / static_cast<double>(truths_);
}

double BeatScore::fMeasure() const {
    const double p = precision();
    const double r = recall();
    return p + r == 0.0 ? 0.0 : 2.0 * p * r / (p + r);
}

} // namespace zrv::bench
