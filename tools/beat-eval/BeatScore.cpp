#include "BeatScore.h"

#include <algorithm>
#include <array>
#include <cmath>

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

namespace {

struct Run {
    double continuous = 0.0;
    double total = 0.0;
    double lockS = -1.0;
};

Run followRun(const std::vector<double>& truth, const std::vector<double>& det, double phaseTol,
              double periodTol) {
    const std::size_t n = std::max(truth.size(), det.size());
    std::vector<bool> used(truth.size(), false);
    std::vector<bool> ok(det.size(), false);
    for (std::size_t m = 0; m < det.size(); ++m) {
        // The first of equally near true beats, as a search from the left finds it.
        const auto above = std::lower_bound(truth.begin(), truth.end(), det[m]);
        std::size_t nearest = static_cast<std::size_t>(above - truth.begin());
        if (nearest == truth.size() ||
            (nearest > 0 && det[m] - truth[nearest - 1] <= truth[nearest] - det[m]))
            nearest = nearest == 0 ? 0 : nearest - 1;
        if (used[nearest])
            continue;
        const double diff = std::abs(det[m] - truth[nearest]);
        double refInterval = 0.0;
        double detInterval = 0.0;
        if (m == 0 || nearest == 0) {
            refInterval = nearest + 1 < truth.size() ? truth[nearest + 1] - truth[nearest]
                                                     : truth[nearest] - truth[nearest - 1];
            detInterval = m + 1 < det.size() ? det[m + 1] - det[m] : det[m] - det[m - 1];
        } else {
            refInterval = truth[nearest] - truth[nearest - 1];
            detInterval = det[m] - det[m - 1];
        }
        if (refInterval <= 0.0)
            continue;
        if (diff / refInterval < phaseTol &&
            std::abs(1.0 - detInterval / refInterval) < periodTol) {
            used[nearest] = true;
            ok[m] = true;
        }
    }
    Run run;
    std::size_t current = 0;
    std::size_t longest = 0;
    std::size_t correct = 0;
    for (const bool b : ok) {
        current = b ? current + 1 : 0;
        longest = std::max(longest, current);
        correct += b ? 1 : 0;
    }
    run.continuous = static_cast<double>(longest) / static_cast<double>(n);
    run.total = static_cast<double>(correct) / static_cast<double>(n);
    if (current > 0)
        run.lockS = det[det.size() - current];
    return run;
}

} // namespace

BeatScore::Continuity BeatScore::continuity(const std::vector<double>& truthS,
                                            const std::vector<double>& detectedS, double phaseTol,
                                            double periodTol) {
    std::vector<double> truth = truthS;
    std::vector<double> detected = detectedS;
    std::sort(truth.begin(), truth.end());
    std::sort(detected.begin(), detected.end());
    Continuity result;
    if (truth.size() < 2 || detected.size() < 2)
        return result;
    // The grid at twice its rate: the true beats with the midpoints between them.
    std::vector<double> doubled;
    for (std::size_t i = 0; i < truth.size(); ++i) {
        doubled.push_back(truth[i]);
        if (i + 1 < truth.size())
            doubled.push_back(0.5 * (truth[i] + truth[i + 1]));
    }
    // The true grid, its off-beats, double tempo, half tempo on the odd and on the even beats.
    std::array<std::vector<double>, 5> levels;
    levels[0] = truth;
    levels[2] = doubled;
    for (std::size_t i = 1; i < doubled.size(); i += 2)
        levels[1].push_back(doubled[i]);
    for (std::size_t i = 0; i < truth.size(); ++i)
        levels[i % 2 == 0 ? 3 : 4].push_back(truth[i]);
    for (std::size_t k = 0; k < levels.size(); ++k) {
        if (levels[k].size() < 2)
            continue;
        const Run run = followRun(levels[k], detected, phaseTol, periodTol);
        if (k == 0) {
            result.cmlc = run.continuous;
            result.cmlt = run.total;
            result.lockS = run.lockS;
        }
        result.amlc = std::max(result.amlc, run.continuous);
        result.amlt = std::max(result.amlt, run.total);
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
