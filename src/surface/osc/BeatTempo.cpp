#include "BeatTempo.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zrv {

void BeatTempo::beat(MonoTime at) {
    const auto last = std::exchange(last_, at);
    if (!last)
        return;
    const Micros interval = at - *last;
    if (interval < Micros(200'000) || interval > Micros(2'000'000)) {
        intervals_.clear();
        return;
    }
    intervals_.push_back(interval);
    if (intervals_.size() > kIntervals)
        intervals_.pop_front();
    if (intervals_.size() < 2)
        return;
    std::vector<Micros> sorted(intervals_.begin(), intervals_.end());
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    const double medianUs =
        n % 2 ? double(sorted[n / 2].count())
              : (double(sorted[n / 2 - 1].count()) + double(sorted[n / 2].count())) / 2;
    bpm_ = 60e6 / medianUs;
}

} // namespace zrv
