#include "PreciseAlarm.h"

#include "RealtimeKit.h"
#include "ShortSlice.h"

#include <sys/prctl.h>
#include <unistd.h>

namespace zrv {

PreciseAlarm::PreciseAlarm(std::function<void()> onWake) : onWake_(std::move(onWake)) {
    // The thread asks for its scheduling itself, so that the owner does not wait for the
    // bus at its start; the step timer has told the user how the desk is scheduled.
    waiter_ = std::thread([this] {
        // The default 50 us of timer slack would show in every wake-up.
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        if (!requestRealtime(::gettid()).realtime)
            requestShortSlice();
        wait();
    });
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
        if (changed_.wait_until(lock, due, [&] { return quit_ || generation_ != generation; }))
            continue; // quit, re-armed or cancelled while waiting
        due_.reset();
        // Unlocked, so that onWake may arm this alarm again.
        lock.unlock();
        onWake_();
        lock.lock();
    }
}

} // namespace zrv
