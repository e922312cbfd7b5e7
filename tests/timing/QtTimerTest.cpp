#include "QtTimerFactory.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace zrv {
namespace {

using Clock = std::chrono::steady_clock;

// The window timers on a real event loop. Qt's default coarse timers round each timeout to
// a boundary within 5% of the interval, so a timer that falls due just past a boundary ticks
// early; timers started a few milliseconds apart cover every phase of that rounding. A precise
// timer never ticks before its due time and keeps its grid of intervals from the start.
TEST(QtTimerTest, WindowTimersTickOnTheirGridAndNeverEarly) {
    constexpr int kIntervalMs = 250;
    constexpr int kTimers = 8;
    constexpr int kTicks = 4;
    // Generous: a loaded two-core machine may wake the loop late, never early.
    constexpr auto kLateTolerance = std::chrono::milliseconds(kIntervalMs / 2);

    QtTimerFactory factory;
    std::vector<std::vector<Clock::time_point>> ticks(kTimers);
    std::vector<std::unique_ptr<Timer>> timers;
    // The start lies between these two; a preemption may come in between.
    std::vector<Clock::time_point> enabling;
    std::vector<Clock::time_point> enabled;
    for (int i = 0; i < kTimers; ++i) {
        timers.push_back(factory.createTimer(TimerKind::Window, Millis{kIntervalMs},
                                             [&ticks, i] { ticks[i].push_back(Clock::now()); }));
        enabling.push_back(Clock::now());
        timers.back()->setEnabled(true);
        enabled.push_back(Clock::now());
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& t : ticks)
                if (t.size() < kTicks)
                    return false;
            return true;
        },
        10'000));
    for (auto& timer : timers)
        timer->setEnabled(false);

    for (int i = 0; i < kTimers; ++i) {
        for (int k = 0; k < kTicks; ++k) {
            const auto period = std::chrono::milliseconds(kIntervalMs * (k + 1));
            EXPECT_GE(ticks[i][k], enabling[i] + period)
                << "timer " << i << " tick " << k + 1 << " early";
            EXPECT_LE(ticks[i][k], enabled[i] + period + kLateTolerance)
                << "timer " << i << " tick " << k + 1 << " late";
        }
    }
}

} // namespace
} // namespace zrv
