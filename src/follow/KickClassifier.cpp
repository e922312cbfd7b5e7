#include "KickClassifier.h"

#include <algorithm>
#include <cmath>

namespace zrv {

namespace {
// Where a track's statistics start: the mean and spread of the onsets of the songs the
// weights were fitted on, counted as this many onsets already heard.
constexpr double kPriorOnsets = 20.0;
// Then the statistics follow the track over about this many onsets (a minute or two).
constexpr double kMemoryOnsets = 300.0;

#include "KickWeights.inc"
} // namespace

KickClassifier::Features KickClassifier::features(double lowRiseDb, double lowLevelDb,
                                                  double belowLoudestDb, const BandBank& bands) {
    Features f{};
    f[0] = lowRiseDb;
    f[1] = lowLevelDb;
    f[2] = belowLoudestDb;
    for (std::size_t b = 0; b < BandBank::kBands; ++b) {
        f[3 + b] = bands.risesDb()[b];
        f[3 + BandBank::kBands + b] = bands.levelsDb()[b];
    }
    return f;
}

KickClassifier::KickClassifier() : seen_(kPriorOnsets) {
    for (std::size_t i = 0; i < kFeatures; ++i) {
        mean_[i] = kPriorMean[i];
        variance_[i] = kPriorSpread[i] * kPriorSpread[i];
    }
}

KickClassifier::Features KickClassifier::normalise(const Features& raw) {
    seen_ = std::min(seen_ + 1.0, kMemoryOnsets);
    const double weight = 1.0 / seen_;
    Features z{};
    for (std::size_t i = 0; i < kFeatures; ++i) {
        const double delta = raw[i] - mean_[i];
        mean_[i] += weight * delta;
        variance_[i] = (1.0 - weight) * (variance_[i] + weight * delta * delta);
        z[i] = (raw[i] - mean_[i]) / std::sqrt(variance_[i] + 1e-6);
    }
    return z;
}

double KickClassifier::score(const Features& raw) {
    const Features z = normalise(raw);
    double logOdds = kBias;
    for (std::size_t i = 0; i < kFeatures; ++i)
        logOdds += kWeights[i] * z[i];
    return logOdds;
}

} // namespace zrv
