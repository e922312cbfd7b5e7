#include "ThreadedStepTimer.h"
#include "QtTimerFactory.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace zrv {
namespace {

// Whatever the machine runs, these tests see no RealtimeKit.
class WithoutSystemBus : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zrv-no-system-bus", 1);
    }
};
const auto* const withoutSystemBus = ::testing::AddGlobalTestEnvironment(new WithoutSystemBus);

using Clock = std::chrono::steady_clock;

// The real timer on a real event loop. Only what cannot fail by chance is asserted:
// ticks arrive on the owner's thread, the first a full interval after enabling, later ones
// never less than half an interval after the previous tick returned (the hand-over delay
// taken off an interval is capped at half of it), and none after the timer was disabled.
TEST(ThreadedStepTimerTest, TicksOnTheOwnersThreadAndNeverEarly) {
    std::vector<Clock::time_point> returned;
    std::vector<Clock::time_point> started;
    const auto owner = std::this_thread::get_id();
    bool wrongThread = false;
    ThreadedStepTimer timer(Millis{5}, [&] {
        started.push_back(Clock::now());
        wrongThread |= std::this_thread::get_id() != owner;
        returned.push_back(Clock::now());
    });
    const auto enabledAt = Clock::now();
    timer.setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.size() >= 5; }, 5000));
    timer.setEnabled(false);
    EXPECT_FALSE(wrongThread);
    EXPECT_GE(started[0] - enabledAt, std::chrono::milliseconds(5));
    for (std::size_t i = 1; i < started.size(); ++i)
        EXPECT_GE(started[i] - returned[i - 1], std::chrono::microseconds(2500));
}

TEST(ThreadedStepTimerTest, NoTickAfterDisablingNotEvenOneAlreadyDue) {
    int ticks = 0;
    ThreadedStepTimer timer(Millis{1}, [&] { ++ticks; });
    timer.setEnabled(true);
    // Keep the owner busy past the deadline, so the tick is already handed over.
    const auto busyUntil = Clock::now() + std::chrono::milliseconds(20);
    while (Clock::now() < busyUntil) {
    }
    timer.setEnabled(false);
    QCoreApplication::processEvents();
    QTest::qWait(30);
    EXPECT_EQ(ticks, 0);
}

TEST(ThreadedStepTimerTest, AHandlerThatStopsTheTimerGetsNoMoreTicks) {
    int ticks = 0;
    std::unique_ptr<ThreadedStepTimer> timer;
    timer = std::make_unique<ThreadedStepTimer>(Millis{2}, [&] {
        if (++ticks == 3)
            timer->setEnabled(false);
    });
    timer->setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 5000));
    QTest::qWait(30);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer->enabled());
}

// No system bus here (WithoutSystemBus points it at nothing): the fallback is taken and told once,
// however many step timers the factory makes.
TEST(ThreadedStepTimerTest, WithoutRealtimeKitTheShortSliceIsUsedAndToldOnce) {
    std::vector<std::string> told;
    QtTimerFactory factory([&](const std::string& sentence) { told.push_back(sentence); });
    const auto first = factory.createTimer(TimerKind::Step, Millis{5}, [] {});
    const auto second = factory.createTimer(TimerKind::Step, Millis{5}, [] {});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("short time slice (no system bus"), std::string::npos) << told[0];
    EXPECT_FALSE(static_cast<ThreadedStepTimer&>(*first).scheduling().realtime);
}

} // namespace
} // namespace zrv
