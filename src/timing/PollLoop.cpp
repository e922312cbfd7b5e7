#include "PollLoop.h"

#include <algorithm>
#include <optional>
#include <poll.h>
#include <sys/prctl.h>

namespace zrv {

class PollLoop::LoopAlarm final : public Alarm {
public:
    LoopAlarm(PollLoop& loop, std::function<void()> onWake)
        : loop_(loop), onWake_(std::move(onWake)) {
        loop_.alarms_.push_back(this);
    }
    ~LoopAlarm() override { std::erase(loop_.alarms_, this); }

    void wakeAt(MonoTime due) override { due_ = due; }
    void cancel() override { due_.reset(); }

    const std::optional<MonoTime>& due() const { return due_; }
    void wake() {
        due_.reset();
        onWake_();
    }

private:
    PollLoop& loop_;
    std::function<void()> onWake_;
    std::optional<MonoTime> due_;
};

// Both kinds tick on the interval's grid here: the loop has no chase to pace.
class PollLoop::LoopTimer final : public Timer {
public:
    LoopTimer(PollLoop& loop, Millis interval, std::function<void()> onTimer)
        : Timer(interval), onTimer_(std::move(onTimer)), alarm_(loop, [this] { tick(); }),
          loop_(loop) {}

private:
    void restartPeriod() override {
        due_ = loop_.now() + interval();
        alarm_.wakeAt(due_);
    }
    void disarm() override { alarm_.cancel(); }
    void tick() {
        due_ += interval();
        alarm_.wakeAt(std::max(due_, loop_.now()));
        onTimer_();
    }

    std::function<void()> onTimer_;
    LoopAlarm alarm_;
    PollLoop& loop_;
    MonoTime due_{};
};

PollLoop::PollLoop() {
    // The beats are only as punctual as the wake-ups: no slack on this thread's timers.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

PollLoop::~PollLoop() = default;

std::unique_ptr<Timer> PollLoop::createTimer(TimerKind, Millis interval,
                                             std::function<void()> onTimer) {
    return std::make_unique<LoopTimer>(*this, interval, std::move(onTimer));
}

std::unique_ptr<Alarm> PollLoop::createAlarm(std::function<void()> onWake) {
    return std::make_unique<LoopAlarm>(*this, std::move(onWake));
}

void PollLoop::watch(int fd, std::function<void()> onReady) {
    unwatch(fd);
    watches_.push_back({fd, std::move(onReady), ++serial_});
}

void PollLoop::unwatch(int fd) {
    std::erase_if(watches_, [fd](const Watch& w) { return w.fd == fd; });
}

void PollLoop::run() {
    running_ = true;
    std::vector<pollfd> fds;
    while (running_) {
        std::optional<MonoTime> earliest;
        for (const LoopAlarm* alarm : alarms_)
            if (alarm->due() && (!earliest || *alarm->due() < *earliest))
                earliest = alarm->due();
        fds.clear();
        for (const Watch& w : watches_)
            fds.push_back({w.fd, POLLIN, 0});
        timespec wait{};
        if (earliest) {
            const auto left = std::max(Micros(0), *earliest - monotonicNow());
            wait.tv_sec = time_t(left.count() / 1'000'000);
            wait.tv_nsec = long(left.count() % 1'000'000) * 1000;
        }
        const int ready = ::ppoll(fds.data(), fds.size(), earliest ? &wait : nullptr, nullptr);
        if (ready > 0) {
            // Copies: a handler may watch or unwatch.
            const auto watches = watches_;
            for (std::size_t i = 0; i < fds.size() && running_; ++i) {
                if (fds[i].revents == 0)
                    continue;
                const bool still =
                    std::any_of(watches_.begin(), watches_.end(),
                                [&](const Watch& w) { return w.serial == watches[i].serial; });
                if (still)
                    watches[i].onReady();
            }
        }
        // Alarms due now, earliest first; one may arm another.
        for (;;) {
            if (!running_)
                break;
            const MonoTime now = monotonicNow();
            LoopAlarm* due = nullptr;
            for (LoopAlarm* alarm : alarms_)
                if (alarm->due() && *alarm->due() <= now && (!due || *alarm->due() < *due->due()))
                    due = alarm;
            if (!due)
                break;
            due->wake();
        }
    }
}

} // namespace zrv
