#pragma once

#include "MonotonicTime.h"
#include "Timer.h"

#include <functional>
#include <memory>

namespace zrv {

// A one-shot wake-up, such as the next frame: at most one is pending, and arming it again
// replaces it. Destroying it cancels it.
class Alarm {
public:
    virtual ~Alarm() = default;
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;

    // A moment already passed wakes as soon as possible.
    virtual void wakeAt(MonoTime due) = 0;
    // No wake-up runs after this, not even one that had already fallen due.
    virtual void cancel() = 0;

protected:
    Alarm() = default;
};

// Time and "run this later" as the logic classes see them: the monotonic clock's present,
// periodic timers and one-shot alarms. The programs run it on Qt's event loop, the tests on
// the virtual clock.
class Scheduler : public TimerFactory {
public:
    virtual MonoTime now() const = 0;
    // The alarm starts unarmed. onWake runs on the thread that owns the logic.
    virtual std::unique_ptr<Alarm> createAlarm(std::function<void()> onWake) = 0;
    // An alarm kept to the microsecond: onWake may run on a thread of the alarm's own, so it
    // must touch only what is safe from any thread. It may re-arm its own alarm. Where no
    // such thread is needed (the virtual clock), an ordinary alarm.
    virtual std::unique_ptr<Alarm> createPreciseAlarm(std::function<void()> onWake) {
        return createAlarm(std::move(onWake));
    }
};

} // namespace zrv
