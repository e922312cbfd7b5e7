// beat_score TRUTH DETECTED [TOLERANCE_MS]: F-measure of detected beat times against the
// true ones (both files: seconds, first number on each line; other lines are skipped).
// Prints: F precision recall hits detections truths.
#include "BeatScore.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::optional<std::vector<double>> readTimes(const char* path) {
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::vector<double> times;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        double t = 0.0;
        if (fields >> t)
            times.push_back(t);
    }
    return times;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: beat_score TRUTH DETECTED [TOLERANCE_MS]\n");
        return 2;
    }
    const auto truth = readTimes(argv[1]);
    const auto detected = readTimes(argv[2]);
    if (!truth || !detected) {
        std::fprintf(stderr, "beat_score: cannot read %s\n", truth ? argv[2] : argv[1]);
        return 1;
    }
    const double toleranceMs = argc == 4 ? std::atof(argv[3]) : 70.0;
    const auto s = zrv::bench::BeatScore::score(*truth, *detected, toleranceMs / 1000.0);
    std::printf("%.3f %.3f %.3f %zu %zu %zu\n", s.fMeasure(), s.precision(), s.recall(), s.hits(),
                s.detections(), s.truths());
    return 0;
}
