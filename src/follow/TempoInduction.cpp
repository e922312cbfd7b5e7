#include "TempoInduction.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zrv {

namespace {
constexpr double kStepBpm = 1.0;
constexpr double kPriorOctaves = 0.7;  // the spread of the preference for 120 BPM
constexpr double kDriftOctaves = 0.05; // how far the tempo may move between two looks
constexpr double kJump = 0.02;         // the weight of any other tempo (a new song)
constexpr int kHarmonics = 4;
} // namespace

TempoInduction::TempoInduction(double hopSeconds) : hopSeconds_(hopSeconds) {
    for (double bpm = kMinBpm; bpm <= kMaxBpm + 1e-9; bpm += kStepBpm) {
        bpms_.push_back(bpm);
        const double octaves = std::log2(bpm / 120.0) / kPriorOctaves;
        prior_.push_back(std::exp(-0.5 * octaves * octaves));
    }
    reset();
}

void TempoInduction::reset() {
    belief_.assign(bpms_.size(), 1.0);
    bpm_ = 0.0;
    clarity_ = 0.0;
}

double TempoInduction::combAt(const std::vector<double>& acf, double lagHops) const {
    double sum = 0.0;
    int terms = 0;
    for (int k = 1; k <= kHarmonics; ++k) {
        const double lag = k * lagHops;
        const auto at = static_cast<std::size_t>(lag);
        if (at + 1 >= acf.size())
            break;
        // The best of the neighbouring lags, as a multiple of an off-grid period blurs.
        const double frac = lag - static_cast<double>(at);
        double best = (1.0 - frac) * acf[at] + frac * acf[at + 1];
        for (std::size_t j = at > 0 ? at - 1 : 0; j <= at + 2 && j < acf.size(); ++j)
            best = std::max(best, acf[j] * 0.9);
        sum += best;
        ++terms;
    }
    return terms > 0 ? sum / terms : 0.0;
}

double TempoInduction::update(const std::vector<double>& onset) {
    const std::size_t n = onset.size();
    const auto maxLag = static_cast<std::size_t>(std::ceil(60.0 / kMinBpm / hopSeconds_ * 2.0));
    if (n < maxLag + 2)
        return bpm_;
    // Onsets above their local mean only, the older half of the span weighing less.
    std::vector<double> x(n, 0.0);
    const std::size_t half = 8;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t a = i >= half ? i - half : 0;
        const std::size_t b = std::min(n, i + half + 1);
        const double mean = std::accumulate(onset.begin() + static_cast<std::ptrdiff_t>(a),
                                            onset.begin() + static_cast<std::ptrdiff_t>(b), 0.0) /
                            static_cast<double>(b - a);
        const double age = static_cast<double>(i) / static_cast<double>(n);
        x[i] = std::max(0.0, onset[i] - mean) * std::min(1.0, 0.4 + age);
    }
    const std::size_t lags = std::min(n - 1, maxLag * 2);
    std::vector<double> acf(lags + 1, 0.0);
    for (std::size_t lag = 0; lag <= lags; ++lag) {
        double s = 0.0;
        for (std::size_t i = lag; i < n; ++i)
            s += x[i] * x[i - lag];
        acf[lag] = s / static_cast<double>(n - lag);
    }
    if (acf[0] <= 0.0) {
        clarity_ = 0.0;
        return bpm_;
    }
    std::vector<double> obs(bpms_.size());
    for (std::size_t j = 0; j < bpms_.size(); ++j)
        obs[j] = std::max(0.0, combAt(acf, 60.0 / bpms_[j] / hopSeconds_)) / acf[0];
    const double top = *std::max_element(obs.begin(), obs.end());
    const double mean =
        std::accumulate(obs.begin(), obs.end(), 0.0) / static_cast<double>(obs.size());
    clarity_ = top > 0.0 ? std::clamp((top - mean) / top, 0.0, 1.0) : 0.0;

    // Forward pass: each candidate keeps the best of its neighbours' beliefs, or a jump.
    std::vector<double> next(bpms_.size());
    const double beliefTop = *std::max_element(belief_.begin(), belief_.end());
    for (std::size_t j = 0; j < bpms_.size(); ++j) {
        double best = kJump * beliefTop;
        for (std::size_t i = 0; i < bpms_.size(); ++i) {
            const double d = std::log2(bpms_[i] / bpms_[j]) / kDriftOctaves;
            if (d * d < 16.0)
                best = std::max(best, belief_[i] * std::exp(-0.5 * d * d));
        }
        const double o = top > 0.0 ? obs[j] / top : 0.0;
        next[j] = best * prior_[j] * o * o;
    }
    const double sum = std::accumulate(next.begin(), next.end(), 0.0);
    if (sum <= 0.0)
        return bpm_;
    for (std::size_t j = 0; j < bpms_.size(); ++j)
        belief_[j] = next[j] / sum;
    const auto win = std::max_element(belief_.begin(), belief_.end()) - belief_.begin();
    // A finer tempo than the candidates' step: the centre of the winner and its neighbours.
    const auto w = static_cast<std::size_t>(win);
    double num = 0.0;
    double den = 0.0;
    for (std::size_t j = w > 0 ? w - 1 : 0; j <= w + 1 && j < bpms_.size(); ++j) {
        num += belief_[j] * bpms_[j];
        den += belief_[j];
    }
    bpm_ = num / den;
    return bpm_;
}

} // namespace zrv
