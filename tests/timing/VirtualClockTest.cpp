#include "VirtualClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace zrv {

using namespace std::chrono_literals;

namespace {

struct Fixture : ::testing::Test {
    VirtualClock clock;
    std::vector<std::int64_t> ticksMs;
    std::unique_ptr<Timer> make(TimerKind kind, int ms) {
        return clock.createTimer(kind, Millis{ms},
                                 [this] { ticksMs.push_back(clock.elapsed().count() / 1000); });
    }
};

TEST_F(Fixture, TimersStartDisabledAndTickOneFullIntervalAfterEnabling) {
    for (TimerKind kind : {TimerKind::Step, TimerKind::Window}) {
        ticksMs.clear();
        auto t = make(kind, 100);
        EXPECT_FALSE(t->enabled());
        clock.advance(1000ms);
        EXPECT_TRUE(ticksMs.empty());
        const auto start = clock.elapsed().count() / 1000;
        t->setEnabled(true);
        clock.advance(350ms);
        EXPECT_EQ(ticksMs, (std::vector<std::int64_t>{start + 100, start + 200, start + 300}));
        t->setEnabled(false);
    }
}

TEST_F(Fixture, ReEnablingOrSettingTheSameIntervalKeepsThePeriod) {
    auto t = make(TimerKind::Step, 100);
    t->setEnabled(true);
    clock.advance(50ms);
    t->setEnabled(true);
    t->setInterval(100ms);
    clock.advance(50ms);
    EXPECT_EQ(ticksMs, (std::vector<std::int64_t>{100}));
}

TEST_F(Fixture, ANewIntervalRestartsTheRunningPeriodButDoesNotStartAStoppedTimer) {
    auto t = make(TimerKind::Step, 100);
    t->setEnabled(true);
    clock.advance(50ms);
    t->setInterval(80ms);
    clock.advance(200ms);
    EXPECT_EQ(ticksMs, (std::vector<std::int64_t>{130, 210}));
    t->setEnabled(false);
    t->setInterval(20ms);
    clock.advance(100ms);
    EXPECT_EQ(ticksMs.size(), 2u);
}

TEST_F(Fixture, ATickDueAtTheMomentOfDisablingDoesNotRun) {
    auto a = make(TimerKind::Window, 100);
    std::unique_ptr<Timer> b;
    // a and b fall due together; a's handler disables b first.
    auto killer = clock.createTimer(TimerKind::Window, 100ms, [&] { b->setEnabled(false); });
    b = make(TimerKind::Window, 100);
    killer->setEnabled(true);
    b->setEnabled(true);
    clock.advance(100ms);
    EXPECT_TRUE(ticksMs.empty());
    a.reset();
}

TEST_F(Fixture, StepTimersAddTheTickTimeWindowTimersKeepTheirGrid) {
    clock.setStepTickDuration(5000us);
    auto step = make(TimerKind::Step, 100);
    std::vector<std::int64_t> windowTicks;
    auto window = clock.createTimer(TimerKind::Window, 100ms,
                                    [&] { windowTicks.push_back(clock.elapsed().count() / 1000); });
    step->setEnabled(true);
    window->setEnabled(true);
    clock.advance(330ms);
    EXPECT_EQ(ticksMs, (std::vector<std::int64_t>{100, 205, 310}));
    EXPECT_EQ(windowTicks, (std::vector<std::int64_t>{105, 200, 300}));
}

TEST_F(Fixture, PostedEventsAndTicksRunInTimeOrder) {
    std::vector<int> order;
    auto t = clock.createTimer(TimerKind::Window, 10ms, [&] { order.push_back(0); });
    t->setEnabled(true);
    clock.post(5000us, [&] { order.push_back(1); });
    clock.post(10000us, [&] { order.push_back(2); }); // same time as the tick, scheduled later
    clock.post(15000us, [&] { order.push_back(3); });
    clock.advance(15ms);
    EXPECT_EQ(order, (std::vector<int>{1, 0, 2, 3}));
    EXPECT_EQ(clock.elapsed(), 15ms);
    clock.handlePendingMessages();
    EXPECT_EQ(clock.elapsed(), 16ms);
}

} // namespace
} // namespace zrv
