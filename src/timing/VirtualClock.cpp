#include "VirtualClock.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

namespace zrv {

class VirtualClock::VirtualTimer final : public Timer {
public:
    VirtualTimer(VirtualClock& clock, TimerKind kind, int intervalMs, std::function<void()> onTimer)
        : Timer(intervalMs), clock_(clock), kind_(kind), onTimer_(std::move(onTimer)) {}
    ~VirtualTimer() override { clock_.unregister(this); }

    std::int64_t dueUs() const { return dueUs_; }
    std::uint64_t order() const { return order_; }

    void fire() {
        const std::int64_t dueAt = dueUs_;
        const std::uint64_t generation = ++generation_;
        onTimer_();
        if (kind_ == TimerKind::Step) {
            clock_.nowUs_ += clock_.stepTickDurationUs_;
            // A handler that restarted the period itself has already set the next due time.
            if (enabled() && generation == generation_)
                restartPeriod();
        } else if (enabled() && generation == generation_) {
            dueUs_ = std::max(dueAt + std::int64_t{interval()} * 1000, clock_.nowUs_);
            order_ = clock_.nextOrder();
        }
    }

private:
    void restartPeriod() override {
        ++generation_;
        dueUs_ = clock_.nowUs_ + std::int64_t{interval()} * 1000;
        order_ = clock_.nextOrder();
    }
    // The clock skips disabled timers; the new generation drops a tick being fired.
    void disarm() override { ++generation_; }

    VirtualClock& clock_;
    const TimerKind kind_;
    std::int64_t dueUs_ = 0;
    std::uint64_t order_ = 0;
    std::uint64_t generation_ = 0;
    std::function<void()> onTimer_;
};

VirtualClock::VirtualClock() = default;

VirtualClock::~VirtualClock() {
    // Timers must not outlive the clock that drives them.
    assert(timers_.empty());
}

std::unique_ptr<Timer> VirtualClock::createTimer(TimerKind kind, int intervalMs,
                                                 std::function<void()> onTimer) {
    auto timer = std::make_unique<VirtualTimer>(*this, kind, intervalMs, std::move(onTimer));
    timers_.push_back(timer.get());
    return timer;
}

void VirtualClock::unregister(VirtualTimer* timer) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

void VirtualClock::post(std::int64_t delayUs, std::function<void()> action) {
    posted_.push_back(Posted{nowUs_ + delayUs, nextOrder(), std::move(action)});
}

void VirtualClock::advanceUs(std::int64_t us) {
    const std::int64_t target = nowUs_ + us;
    for (;;) {
        // Find the earliest due item; ties go to whichever was scheduled first.
        VirtualTimer* timer = nullptr;
        std::size_t postedIndex = std::numeric_limits<std::size_t>::max();
        std::int64_t bestDue = std::numeric_limits<std::int64_t>::max();
        std::uint64_t bestOrder = std::numeric_limits<std::uint64_t>::max();
        auto consider = [&](std::int64_t due, std::uint64_t order) {
            if (due < bestDue || (due == bestDue && order < bestOrder)) {
                bestDue = due;
                bestOrder = order;
                return true;
            }
            return false;
        };
        for (VirtualTimer* t : timers_) {
            if (t->enabled() && consider(t->dueUs(), t->order())) {
                timer = t;
                postedIndex = std::numeric_limits<std::size_t>::max();
            }
        }
        for (std::size_t i = 0; i < posted_.size(); ++i) {
            if (consider(posted_[i].dueUs, posted_[i].order)) {
                timer = nullptr;
                postedIndex = i;
            }
        }
        if (bestDue > target)
            break;
        nowUs_ = std::max(nowUs_, bestDue);
        if (timer) {
            timer->fire();
        } else {
            auto action = std::move(posted_[postedIndex].action);
            posted_.erase(posted_.begin() + static_cast<std::ptrdiff_t>(postedIndex));
            action();
        }
    }
    nowUs_ = std::max(nowUs_, target);
}

std::uint32_t VirtualClock::tickCountMs() const {
    return static_cast<std::uint32_t>(nowUs_ / 1000);
}

void VirtualClock::handlePendingMessages() {
    advanceUs(1000);
}

} // namespace zrv
