/*
 * Keeps recent values in a ring and derives a threshold from their median and spread, refreshed on
 * every fourth push.
 */
#include "AdaptiveThreshold.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace zrv {

namespace {
// The median moves slowly; working it out every few values costs a quarter as much.
constexpr std::size_t kRecomputeEvery = 4;
} // namespace

AdaptiveThreshold::AdaptiveThreshold(std::size_t history, double spreadFactor)
    : ring_(history, 0.0), spreadFactor_(spreadFactor) {
    assert(history > 0);
    sorted_.reserve(history);
}

double AdaptiveThreshold::push(double value) {
    // Taken before any update, so a value never raises the threshold it is compared with; the
    // first four calls return 0.
    const double threshold = threshold_;
    ring_[next_] = value;
    next_ = (next_ + 1) % ring_.size();
    filled_ = std::min(filled_ + 1, ring_.size());
    if (++sinceRecompute_ >= kRecomputeEvery) {
        sinceRecompute_ = 0;
        recompute();
    }
    return threshold;
}

void AdaptiveThreshold::recompute() {
    sorted_.assign(ring_.begin(), ring_.begin() + static_cast<std::ptrdiff_t>(filled_));
    const auto middle = sorted_.begin() + static_cast<std::ptrdiff_t>(sorted_.size() / 2);
    std::nth_element(sorted_.begin(), middle, sorted_.end());
    // An even count takes the upper middle value: 1, 2, 3, 10 give median 3 and spread 2.5, so a
    // factor of 2 yields 8.
    const double median = *middle;
    double spread = 0.0;
    for (const double v : sorted_)
        spread += std::abs(v - median);
    spread /= static_cast<double>(sorted_.size());
    threshold_ = median + spreadFactor_ * spread;
}

} // namespace zrv
