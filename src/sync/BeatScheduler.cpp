#include "BeatScheduler.h"

#include <algorithm>
#include <cmath>

namespace zrv {

BeatScheduler::BeatScheduler(Scheduler& scheduler, Micros ahead, BeatHandler onBeat)
    : scheduler_(scheduler), ahead_(ahead), onBeat_(std::move(onBeat)),
      alarm_(scheduler.createAlarm([this] { fire(); })) {}

void BeatScheduler::follow(const ClockState& clock) {
    if (!clock.playing || clock.starts != clock_.starts)
        lastFired_.reset();
    clock_ = clock;
    arm();
}

std::optional<ScheduledBeat> BeatScheduler::pending() const {
    if (!armed_)
        return std::nullopt;
    return ScheduledBeat{next_, clock_.timeline.timeAt(double(next_)),
                         beatInBar(next_, clock_.beatsPerBar)};
}

void BeatScheduler::arm() {
    armed_ = false;
    alarm_->cancel();
    if (!clock_.playing)
        return;
    const Timeline& timeline = clock_.timeline;
    const double period = timeline.beatPeriodMicros();
    const MonoTime now = scheduler_.now();
    const Micros lateness(std::llround(period / 4));
    // A beat slightly past still fires (the one that came with a start, say); older ones
    // are gone.
    auto next = std::int64_t(std::ceil(timeline.beatAt(now - lateness)));
    next = std::max(next, std::int64_t(std::ceil(clock_.startBeat - 1e-6)));
    if (lastFired_) {
        if (double(*lastFired_) > timeline.beatAt(now) + 1.0)
            lastFired_.reset(); // the clock went back: its beat numbers start over
        else
            next = std::max(next, *lastFired_ + 1);
    }
    // A timeline that jumped forward must not fire two beats in a row.
    if (lastFired_ &&
        timeline.timeAt(double(next)) - ahead_ < lastFireTime_ + Micros(std::llround(period / 2)))
        ++next;
    if (double(next) > clock_.endBeat + 1e-6)
        return; // the clock has not vouched for it yet
    next_ = next;
    armed_ = true;
    alarm_->wakeAt(timeline.timeAt(double(next)) - ahead_);
}

void BeatScheduler::fire() {
    if (!armed_)
        return;
    const ScheduledBeat beat{next_, clock_.timeline.timeAt(double(next_)),
                             beatInBar(next_, clock_.beatsPerBar)};
    lastFired_ = next_;
    lastFireTime_ = scheduler_.now();
    onBeat_(beat);
    arm();
}

} // namespace zrv
