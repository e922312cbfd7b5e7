#pragma once

#include <MonotonicTime.h>

#include <cstddef>
#include <deque>
#include <optional>

namespace zrv {

// The period and phase of an evenly ticking clock heard with jitter: a straight line fitted
// to the arrival times of its latest ticks. A long window keeps the sender's jitter out of
// the phase; a run of ticks that all land on one side, far from the line, is a new tempo,
// and the window starts over from them.
class ClockFit {
public:
    static constexpr std::size_t kWindow = 96; // four beats of MIDI clock
    static constexpr int kRunToRefit = 4;

    void add(MonoTime arrival);
    void reset();

    // Whether the line is known (two ticks or more, or a period from before a restart).
    bool ready() const { return period_.has_value(); }
    double periodMicros() const { return period_.value_or(0.0); }
    // Where the line puts the latest tick.
    MonoTime fittedLatest() const;
    std::size_t ticks() const { return points_.size(); }

private:
    struct Point {
        double index;
        double micros; // from base_
    };
    void refit();
    double lineAt(double index) const { return intercept_ + *period_ * index; }

    std::deque<Point> points_;
    MonoTime base_{};
    double nextIndex_ = 0;
    std::optional<double> period_;
    double intercept_ = 0;
    double rmsMicros_ = 0;
    int run_ = 0; // consecutive far ticks on one side, signed
};

} // namespace zrv
