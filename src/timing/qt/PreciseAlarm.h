#pragma once

#include "RealtimeKit.h"
#include "Scheduler.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace zrv {

// An alarm whose own thread waits to the microsecond, with real-time scheduling where the
// desktop grants it, and runs onWake there, not on the owner's thread. wakeAt and cancel may
// be called from any thread, onWake included.
class PreciseAlarm final : public Alarm {
public:
    explicit PreciseAlarm(std::function<void()> onWake);
    ~PreciseAlarm() override;

    void wakeAt(MonoTime due) override;
    void cancel() override;

    const SchedulingGrant& scheduling() const { return scheduling_; }

private:
    // How long before the moment the thread stops sleeping and watches the clock instead.
    static constexpr Micros kSpin{200};

    void wait();

    const std::function<void()> onWake_;
    SchedulingGrant scheduling_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<MonoTime> due_;
    std::uint64_t generation_ = 0;
    bool quit_ = false;
    std::thread waiter_; // last: it ends before the rest goes
};

} // namespace zrv
