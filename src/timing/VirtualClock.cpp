#include "VirtualClock.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

namespace zrv {

class VirtualClock::VirtualTimer final : public Timer {
public:
    VirtualTimer(VirtualClock& clock, TimerKind kind, Millis interval,
                 std::function<void()> onTimer)
        : Timer(interval), clock_(clock), kind_(kind), onTimer_(std::move(onTimer)) {}
    ~VirtualTimer() override { clock_.unregister(this); }

    MonoTime due() const { return due_; }
    std::uint64_t order() const { return order_; }

    void fire() {
        const MonoTime dueAt = due_;
        const std::uint64_t generation = ++generation_;
        onTimer_();
        if (kind_ == TimerKind::Step) {
            clock_.now_ += clock_.stepTickDuration_;
            // A handler that restarted the period itself has already set the next due time.
            if (enabled() && generation == generation_)
                restartPeriod();
        } else if (enabled() && generation == generation_) {
            due_ = std::max(dueAt + interval(), clock_.now_);
            order_ = clock_.nextOrder();
        }
    }

private:
    void restartPeriod() override {
        ++generation_;
        due_ = clock_.now_ + interval();
        order_ = clock_.nextOrder();
    }
    // The clock skips disabled timers; the new generation drops a tick being fired.
    void disarm() override { ++generation_; }

    VirtualClock& clock_;
    const TimerKind kind_;
    MonoTime due_{};
    std::uint64_t order_ = 0;
    std::uint64_t generation_ = 0;
    std::function<void()> onTimer_;
};

class VirtualClock::VirtualAlarm final : public Alarm {
public:
    VirtualAlarm(VirtualClock& clock, std::function<void()> onWake)
        : clock_(clock), onWake_(std::move(onWake)) {}
    ~VirtualAlarm() override { cancel(); }

    void wakeAt(MonoTime due) override {
        cancel();
        clock_.postAt(std::max(due, clock_.now_), this, [this] { onWake_(); });
    }
    void cancel() override { clock_.dropPosted(this); }

private:
    VirtualClock& clock_;
    std::function<void()> onWake_;
};

VirtualClock::VirtualClock() = default;

VirtualClock::~VirtualClock() {
    // Timers must not outlive the clock that drives them.
    assert(timers_.empty());
}

std::unique_ptr<Timer> VirtualClock::createTimer(TimerKind kind, Millis interval,
                                                 std::function<void()> onTimer) {
    auto timer = std::make_unique<VirtualTimer>(*this, kind, interval, std::move(onTimer));
    timers_.push_back(timer.get());
    return timer;
}

std::unique_ptr<Alarm> VirtualClock::createAlarm(std::function<void()> onWake) {
    return std::make_unique<VirtualAlarm>(*this, std::move(onWake));
}

void VirtualClock::unregister(VirtualTimer* timer) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

void VirtualClock::post(Micros delay, std::function<void()> action) {
    postAt(now_ + delay, nullptr, std::move(action));
}

void VirtualClock::postAt(MonoTime due, const VirtualAlarm* alarm, std::function<void()> action) {
    posted_.push_back(Posted{due, nextOrder(), std::move(action), alarm});
}

void VirtualClock::dropPosted(const VirtualAlarm* alarm) {
    std::erase_if(posted_, [alarm](const Posted& p) { return p.alarm == alarm; });
}

void VirtualClock::advance(Micros time) {
    const MonoTime target = now_ + time;
    for (;;) {
        // Find the earliest due item; ties go to whichever was scheduled first.
        VirtualTimer* timer = nullptr;
        std::size_t postedIndex = std::numeric_limits<std::size_t>::max();
        MonoTime bestDue = MonoTime::max();
        std::uint64_t bestOrder = std::numeric_limits<std::uint64_t>::max();
        auto consider = [&](MonoTime due, std::uint64_t order) {
            if (due < bestDue || (due == bestDue && order < bestOrder)) {
                bestDue = due;
                bestOrder = order;
                return true;
            }
            return false;
        };
        for (VirtualTimer* t : timers_) {
            if (t->enabled() && consider(t->due(), t->order())) {
                timer = t;
                postedIndex = std::numeric_limits<std::size_t>::max();
            }
        }
        for (std::size_t i = 0; i < posted_.size(); ++i) {
            if (consider(posted_[i].due, posted_[i].order)) {
                timer = nullptr;
                postedIndex = i;
            }
        }
        if (bestDue > target)
            break;
        now_ = std::max(now_, bestDue);
        if (timer) {
            timer->fire();
        } else {
            auto action = std::move(posted_[postedIndex].action);
            posted_.erase(posted_.begin() + static_cast<std::ptrdiff_t>(postedIndex));
            action();
        }
    }
    now_ = std::max(now_, target);
}

void VirtualClock::handlePendingMessages() {
    advance(Millis(1));
}

} // namespace zrv
