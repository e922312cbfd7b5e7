#include "TimedBeats.h"

#include <algorithm>
#include <cstdint>

namespace zrv {

namespace {
// Due times come from other programs, anywhere in the 64-bit range: their distance is taken
// unsigned, so it cannot overflow.
bool apart(MonoTime a, MonoTime b, Micros by) {
    const auto x = static_cast<std::uint64_t>(a.time_since_epoch().count());
    const auto y = static_cast<std::uint64_t>(b.time_since_epoch().count());
    const std::uint64_t d = a > b ? x - y : y - x;
    return d >= static_cast<std::uint64_t>(by.count());
}
} // namespace

TimedBeats::TimedBeats(Scheduler& scheduler, OutputHold& hold, std::function<void()> beat)
    : scheduler_(scheduler), hold_(hold), beat_(std::move(beat)),
      alarm_(scheduler.createAlarm([this] { wake(); })) {}

bool TimedBeats::known(MonoTime due) const {
    if (lastHandled_ && !apart(*lastHandled_, due, kSameBeat))
        return true;
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [due](MonoTime w) { return !apart(w, due, kSameBeat); });
}

void TimedBeats::beatAt(MonoTime due) {
    if (known(due)) {
        ++counts_.duplicate;
        return;
    }
    const MonoTime now = scheduler_.now();
    std::uint64_t* plainNow = nullptr;
    if (due <= now)
        plainNow = &counts_.late;
    else if (due - now > kMaxAhead)
        plainNow = &counts_.tooFar;
    else if (waiting_.size() >= kMaxWaiting)
        plainNow = &counts_.overflow;
    if (plainNow) {
        ++*plainNow;
        if (plainNow == &counts_.late)
            lastHandled_ = due;
        beat_();
        return;
    }
    waiting_.insert(std::upper_bound(waiting_.begin(), waiting_.end(), due), due);
    arm();
}

void TimedBeats::arm() {
    if (waiting_.empty())
        alarm_->cancel();
    else
        alarm_->wakeAt(waiting_.front() - kLead);
}

void TimedBeats::wake() {
    if (waiting_.empty())
        return;
    const MonoTime due = waiting_.front();
    waiting_.erase(waiting_.begin());
    lastHandled_ = due;
    ++(due > scheduler_.now() ? counts_.onTime : counts_.late);
    hold_.holdUntil(due);
    beat_();
    // Only the beat's own step waits for its moment; what comes after it queues behind that
    // step, and without one goes straight to the lights.
    hold_.endHold();
    arm();
}

} // namespace zrv
