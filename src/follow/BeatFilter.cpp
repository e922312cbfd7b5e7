#include "BeatFilter.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace zrv {

BeatFilter::BeatFilter(const Settings& settings) : settings_(settings) {
    assert(settings.hopSeconds > 0.0 && settings.minBpm > 0.0 &&
           settings.maxBpm > settings.minBpm && settings.beatShare > 0.0 &&
           settings.beatShare < 1.0);
    const auto shortest =
        std::max(2, static_cast<int>(std::lround(60.0 / settings.maxBpm / settings.hopSeconds)));
    const auto longest = std::max(
        shortest, static_cast<int>(std::lround(60.0 / settings.minBpm / settings.hopSeconds)));
    std::size_t states = 0;
    for (int p = shortest; p <= longest; ++p) {
        periods_.push_back(p);
        first_.push_back(states);
        states += static_cast<std::size_t>(p);
    }
    const std::size_t n = periods_.size();
    change_.resize(n * n);
    for (std::size_t from = 0; from < n; ++from) {
        double sum = 0.0;
        for (std::size_t to = 0; to < n; ++to) {
            const double ratio = static_cast<double>(periods_[to]) / periods_[from];
            sum += change_[from * n + to] = std::exp(-settings.tempoChange * std::abs(ratio - 1.0));
        }
        for (std::size_t to = 0; to < n; ++to)
            change_[from * n + to] = (1.0 - settings.tempoJump) * change_[from * n + to] / sum +
                                     settings.tempoJump / static_cast<double>(n);
    }
    alpha_.resize(states);
    next_.resize(states);
    ends_.resize(n);
    reset();
}

void BeatFilter::reset() {
    std::fill(alpha_.begin(), alpha_.end(), 1.0 / static_cast<double>(alpha_.size()));
    best_ = 0;
}

void BeatFilter::pushUnheard() {
    step(1.0, 1.0);
}

void BeatFilter::push(double activation) {
    const double a = std::clamp(activation, 0.0, 1.0);
    step(a + settings_.floor,
         (1.0 - a) * settings_.beatShare / (1.0 - settings_.beatShare) + settings_.floor);
}

void BeatFilter::step(double beat, double none) {
    const std::size_t n = periods_.size();
    for (std::size_t k = 0; k < n; ++k)
        ends_[k] = alpha_[first_[k] + static_cast<std::size_t>(periods_[k]) - 1];
    double sum = 0.0;
    double top = -1.0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t f = first_[k];
        const auto period = static_cast<std::size_t>(periods_[k]);
        double start = 0.0;
        for (std::size_t from = 0; from < n; ++from)
            start += ends_[from] * change_[from * n + k];
        const auto heard =
            static_cast<std::size_t>(std::ceil(settings_.beatShare * static_cast<double>(period)));
        for (std::size_t i = period - 1; i >= 1; --i) {
            const double v = alpha_[f + i - 1] * (i < heard ? beat : none);
            next_[f + i] = v;
            sum += v;
            if (v > top) {
                top = v;
                best_ = f + i;
            }
        }
        next_[f] = start * beat;
        sum += next_[f];
        if (next_[f] > top) {
            top = next_[f];
            best_ = f;
        }
    }
    assert(sum > 0.0);
    for (auto& v : next_)
        v /= sum;
    alpha_.swap(next_);
}

BeatFilter::Estimate BeatFilter::estimateAt(std::size_t state) const {
    const auto k = static_cast<std::size_t>(std::upper_bound(first_.begin(), first_.end(), state) -
                                            first_.begin() - 1);
    const int phase = static_cast<int>(state - first_[k]);
    return {periods_[k], periods_[k] - phase};
}

BeatFilter::Estimate BeatFilter::best() const {
    return estimateAt(best_);
}

double BeatFilter::bpm() const {
    return 60.0 / (best().periodHops * settings_.hopSeconds);
}

} // namespace zrv
