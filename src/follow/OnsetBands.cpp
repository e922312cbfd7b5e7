#include "OnsetBands.h"

#include <algorithm>
#include <cmath>

namespace zrv {

namespace {
constexpr int kWindowHops = 2;
constexpr std::size_t kLowBands = 5; // 35..140 Hz
constexpr std::size_t kMidEnd = 10;  // 200..1400 Hz
constexpr double kRangeDb = 40.0;    // a band this far under its loudest counts as silent
constexpr double kMaxRiseDb = 24.0;  // one band's rise counts up to this
constexpr double kFallDbPerS = 2.0;  // how fast a band's loudest mark falls
} // namespace

OnsetBands::OnsetBands(int sampleRate, int hopFrames)
    : bands_(sampleRate, hopFrames, kWindowHops),
      fallDbPerHop_(kFallDbPerS * hopFrames / sampleRate) {
    loudestDb_.fill(-100.0);
}

OnsetBands::Hop OnsetBands::push(const float* samples, std::size_t count) {
    bands_.push(samples, count);
    const auto& levels = bands_.levelsDb();
    const auto& rises = bands_.risesDb();
    Hop hop;
    double power = 0.0;
    for (std::size_t b = 0; b < BandBank::kBands; ++b) {
        loudestDb_[b] = std::max(loudestDb_[b] - fallDbPerHop_, levels[b]);
        const double p = std::pow(10.0, levels[b] / 10.0);
        power += p;
        if (b < kLowBands)
            hop.lowPower += p;
        const bool sounds = levels[b] > loudestDb_[b] - kRangeDb && levels[b] > -80.0;
        // How far the band's amplitude rose, against its loudest: a loud onset counts more
        // than a soft instrument starting in a quiet band.
        const double now = std::pow(10.0, (levels[b] - loudestDb_[b]) / 20.0);
        const double before = std::pow(10.0, (levels[b] - rises[b] - loudestDb_[b]) / 20.0);
        const double rise = sounds ? kMaxRiseDb * std::max(0.0, now - before) : 0.0;
        (b < kLowBands ? hop.low : b < kMidEnd ? hop.mid : hop.flux) += rise;
    }
    hop.flux += hop.low + hop.mid;
    hop.levelDb = 10.0 * std::log10(power + 1e-10);
    return hop;
}

} // namespace zrv
