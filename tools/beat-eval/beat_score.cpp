// beat_score TRUTH DETECTED [TOLERANCE_MS]: F-measure of detected beat times against the
// true ones (both files: seconds, first number on each line; other lines are skipped).
// Prints: F precision recall hits detections truths.
// beat_score --grid [--from S] TRUTH DETECTED: a beat tracker against the true beat grid,
// both taken from S seconds on (5 unless given), F with +/- 70 ms.
// Prints: F CMLc CMLt AMLc AMLt lock_s (lock_s negative: not locked at the end).
#include "BeatScore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::optional<std::vector<double>> readTimes(const char* path, double from = -1e300) {
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::vector<double> times;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        double t = 0.0;
        if (fields >> t && t >= from)
            times.push_back(t);
    }
    return times;
}

int grid(int argc, char** argv) {
    double from = 5.0;
    int first = 2;
    if (argc == 6 && std::strcmp(argv[2], "--from") == 0) {
        from = std::atof(argv[3]);
        first = 4;
    } else if (argc != 4) {
        std::fprintf(stderr, "usage: beat_score --grid [--from S] TRUTH DETECTED\n");
        return 2;
    }
    const auto truth = readTimes(argv[first], from);
    const auto detected = readTimes(argv[first + 1], from);
    if (!truth || !detected) {
        std::fprintf(stderr, "beat_score: cannot read %s\n", truth ? argv[first + 1] : argv[first]);
        return 1;
    }
    using zrv::bench::BeatScore;
    const auto f = BeatScore::score(*truth, *detected, 0.07);
    const auto c = BeatScore::continuity(*truth, *detected);
    std::printf("%.4f %.4f %.4f %.4f %.4f %.3f\n", f.fMeasure(), c.cmlc, c.cmlt, c.amlc, c.amlt,
                c.lockS);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--grid") == 0)
        return grid(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: beat_score TRUTH DETECTED [TOLERANCE_MS]\n"
                             "       beat_score --grid [--from S] TRUTH DETECTED\n");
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
