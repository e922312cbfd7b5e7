#pragma once

#include <MonotonicTime.h>

#include <cstddef>
#include <deque>
#include <optional>

namespace zrv {

// The period and phase of an evenly ticking clock heard with jitter: a straight line fitted
// to the arrival times of its latest ticks. A long window keeps the sender's jitter out of
// the phase; a run of ticks that all land on one side, far from the line, is a new tempo,
// and the window starts over from them. Ticks that come in one burst each count, but only
// the latest one's moment goes into the line.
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
    // How many ticks the latest one comes after the one before it, by the line: 1 as a rule,
    // 2 or more when ticks went missing between them (or it came that late). Empty while the
    // line is not firm enough to tell.
    std::optional<int> stepsOfLatest() const;
    // The latest tick was `by` ticks further on than counted: ticks were lost before it.
    void moveLatest(int by);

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
    int run_ = 0;            // consecutive far ticks on one side, signed
    double latestGap_ = 0;   // microseconds from the tick before to the latest
    double rmsBefore_ = 1e9; // the spread before the latest tick came
};

} // namespace zrv
