#include "PreciseAlarm.h"

#include "ShortSlice.h"

#include <future>
#include <sys/prctl.h>
#include <unistd.h>

namespace zrv {

// Real-time scheduling is asked for on the owner's thread, the one with Qt's event loop,
// before the constructor returns; the waiting thread only says who it is and, if refused,
// asks the kernel for a short time slice itself.
PreciseAlarm::PreciseAlarm(std::function<void()> onWake) : onWake_(std::move(onWake)) {
    std::promise<pid_t> started;
    std::promise<bool> granted;
    waiter_ = std::thread([this, &started, realtime = granted.get_future()]() mutable {
        // The default 50 us of timer slack would show in every wake-up.
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        started.set_value(::gettid());
        if (!realtime.get())
            requestShortSlice();
        wait();
    });
    scheduling_ = requestRealtime(started.get_future().get());
    granted.set_value(scheduling_.realtime);
}

PreciseAlarm::~PreciseAlarm() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_one();
    waiter_.join();
}

void PreciseAlarm::wakeAt(MonoTime due) {
    {
        const std::lock_guard lock(mutex_);
        due_ = due;
        ++generation_;
    }
    changed_.notify_one();
}

void PreciseAlarm::cancel() {
    {
        const std::lock_guard lock(mutex_);
        due_.reset();
        ++generation_;
    }
    changed_.notify_one();
}

void PreciseAlarm::wait() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return quit_ || due_.has_value(); });
        if (quit_)
            return;
        const MonoTime due = *due_;
        const std::uint64_t generation = generation_;
        const auto changed = [&] { return quit_ || generation_ != generation; };
        if (changed_.wait_until(lock, due - kSpin, changed))
            continue; // quit, re-armed or cancelled while waiting
        // The kernel wakes a sleeper tens of microseconds late: the last stretch is kept by
        // looking at the clock.
        lock.unlock();
        while (monotonicNow() < due) {
        }
        lock.lock();
        if (changed())
            continue;
        due_.reset();
        // Unlocked, so that onWake may arm this alarm again.
        lock.unlock();
        onWake_();
        lock.lock();
    }
}

} // namespace zrv
