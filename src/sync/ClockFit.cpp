#include "ClockFit.h"

#include <algorithm>
#include <cmath>

namespace zrv {

namespace {
// Below this, a tick's distance from the line is jitter whatever the fit's own spread says.
constexpr double kFarMicros = 1000.0;
// No ticks for this many periods: the sender paused, and its next tick starts a new line.
constexpr double kGapPeriods = 8.0;
// The longest period a MIDI clock has (20 BPM); the pause a line not yet known waits for.
constexpr double kSlowestPeriodMicros = 60e6 / 20.0 / 24.0;
// Closer than this to the tick before (a fifth of the fastest clock's period), a tick came in
// one burst with it: the one before was held up on the way, and its moment is not its own.
constexpr double kBurstMicros = 500.0;
} // namespace

void ClockFit::reset() {
    points_.clear();
    period_.reset();
    run_ = 0;
    rmsMicros_ = 0;
}

void ClockFit::add(MonoTime arrival) {
    if (!points_.empty()) {
        const double sinceLast = double((arrival - base_).count()) - points_.back().micros;
        if (sinceLast > kGapPeriods * period_.value_or(kSlowestPeriodMicros)) {
            const auto keep = period_;
            reset();
            period_ = keep; // a guess for the first tick after the pause
        }
    }
    if (points_.empty()) {
        base_ = arrival;
        nextIndex_ = 0;
    }
    const Point point{nextIndex_++, double((arrival - base_).count())};
    latestGap_ = points_.empty() ? 0.0 : point.micros - points_.back().micros;
    if (!points_.empty() && latestGap_ < kBurstMicros) {
        // Its count stays (the indices go on); its moment leaves the line.
        points_.pop_back();
    }
    rmsBefore_ = points_.size() >= 2 ? rmsMicros_ : 1e9;
    // Ticks that came in one burst give no line yet to be far from.
    if (points_.size() >= 2 && period_) {
        const double off = point.micros - lineAt(point.index);
        const bool far = std::abs(off) > std::max(kFarMicros, 4 * rmsMicros_);
        const int side = off > 0 ? 1 : -1;
        if (!far)
            run_ = 0;
        else if (run_ * side > 0)
            run_ += side;
        else
            run_ = side;
    }
    points_.push_back(point);
    if (std::abs(run_) >= kRunToRefit && points_.size() >= std::size_t(kRunToRefit)) {
        points_.erase(points_.begin(), points_.end() - kRunToRefit);
        run_ = 0;
    }
    while (points_.size() > kWindow)
        points_.pop_front();
    refit();
}

void ClockFit::refit() {
    const auto n = double(points_.size());
    if (points_.size() < 2) {
        if (period_)
            intercept_ = points_.back().micros - *period_ * points_.back().index;
        return;
    }
    double meanIndex = 0, meanMicros = 0;
    for (const Point& p : points_) {
        meanIndex += p.index;
        meanMicros += p.micros;
    }
    meanIndex /= n;
    meanMicros /= n;
    double sxx = 0, sxy = 0;
    for (const Point& p : points_) {
        sxx += (p.index - meanIndex) * (p.index - meanIndex);
        sxy += (p.index - meanIndex) * (p.micros - meanMicros);
    }
    const double slope = sxy / sxx;
    // Ticks in one burst say nothing of the period; keep the one we had.
    if (slope > 100.0)
        period_ = slope;
    if (!period_)
        return;
    intercept_ = meanMicros - *period_ * meanIndex;
    double squares = 0;
    for (const Point& p : points_)
        squares += (p.micros - lineAt(p.index)) * (p.micros - lineAt(p.index));
    rmsMicros_ = std::sqrt(squares / n);
}

std::optional<int> ClockFit::stepsOfLatest() const {
    // A line of a beat or more whose ticks sit well within a tenth of a period of it.
    if (!period_ || points_.size() < 24 || rmsBefore_ > 0.1 * *period_)
        return std::nullopt;
    const double steps = latestGap_ / *period_;
    const double whole = std::round(steps);
    if (whole < 1 || std::abs(steps - whole) > 0.35)
        return std::nullopt;
    return int(whole);
}

void ClockFit::moveLatest(int by) {
    if (points_.empty() || by == 0)
        return;
    points_.back().index += by;
    nextIndex_ += by;
    refit();
}

MonoTime ClockFit::fittedLatest() const {
    if (points_.empty())
        return base_;
    const Point& last = points_.back();
    const double micros = period_ ? lineAt(last.index) : last.micros;
    return base_ + Micros(std::llround(micros));
}

} // namespace zrv
