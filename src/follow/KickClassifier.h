#pragma once

#include "BandBank.h"

#include <array>
#include <cstddef>

namespace zrv {

// Tells a kick's onset from a bass note's, a tom's or a chord's by the onset's shape: how
// much the low band rose and how loud it is against the track's loudest kicks, and each
// band's rise and level. Every feature is measured against what the onsets of this track
// have shown so far (its running mean and spread), so the same weights serve loud and quiet
// masters and full and sparse mixes; the weights were fitted once on rendered songs with
// known kicks and stay fixed.
class KickClassifier {
public:
    static constexpr std::size_t kFeatures = 3 + 2 * BandBank::kBands;
    using Features = std::array<double, kFeatures>;

    static Features features(double lowRiseDb, double lowLevelDb, double belowLoudestDb,
                             const BandBank& bands);

    KickClassifier();

    // Takes in one onset and returns how likely a kick it is, as log-odds (above 0: more
    // likely a kick than not).
    double score(const Features& raw);
    // The onset's features in spreads from this track's mean, after taking it in.
    Features normalise(const Features& raw);

private:
    Features mean_;
    Features variance_;
    double seen_;
};

} // namespace zrv
