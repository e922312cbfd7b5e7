#pragma once

#include "Scheduler.h"

#include <functional>
#include <memory>
#include <vector>

namespace zrv {

// The program's one thread of logic: waits in ppoll for its descriptors and its earliest
// alarm, to the microsecond (the thread asks for the least timer slack), and runs whatever
// is due. Timers and alarms are only to be used on the thread that runs it.
class PollLoop final : public Scheduler {
public:
    PollLoop();
    ~PollLoop() override;
    PollLoop(const PollLoop&) = delete;
    PollLoop& operator=(const PollLoop&) = delete;

    MonoTime now() const override { return monotonicNow(); }
    std::unique_ptr<Timer> createTimer(TimerKind kind, Millis interval,
                                       std::function<void()> onTimer) override;
    std::unique_ptr<Alarm> createAlarm(std::function<void()> onWake) override;

    // onReady runs when fd has input (or hung up), until unwatched.
    void watch(int fd, std::function<void()> onReady);
    void unwatch(int fd);

    // Runs until stop() is called from inside it.
    void run();
    void stop() { running_ = false; }

private:
    class LoopAlarm;
    class LoopTimer;
    struct Watch {
        int fd;
        std::function<void()> onReady;
        unsigned long serial; // which watching of fd, once fds are reused
    };

    std::vector<LoopAlarm*> alarms_;
    std::vector<Watch> watches_;
    bool running_ = false;
    unsigned long serial_ = 0;
};

} // namespace zrv
