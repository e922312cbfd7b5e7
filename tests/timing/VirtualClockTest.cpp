#include "VirtualClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace zrv {
namespace {

struct Fixture : ::testing::Test {
    VirtualClock clock;
    std::vector<std::int64_t> ticksMs;
    std::unique_ptr<Timer> make(TimerKind kind, int ms) {
        return clock.createTimer(kind, ms, [this] { ticksMs.push_back(clock.nowUs() / 1000); });
    }
};

TEST_F(Fixture, TimersStartDisabledAndTickOneFullIntervalAfterEnabling) {
    for (TimerKind kind : {TimerKind::Step, TimerKind::Window}) {
        ticksMs.clear();
        auto t = make(kind, 100);
        EXPECT_FALSE(t->enabled());
        clock.advanceMs(1000);
        EXPECT_TRUE(ticksMs.empty());
        const auto start = clock.nowUs() / 1000;
        t->setEnabled(true);
        clock.advanceMs(350);
        EXPECT_EQ(ticksMs, (std::vector<std::int64_t>{start + 100, start + 200, start + 300}));
        t->setEnabled(false);
    }
}

TEST_F(Fixture, ReEnablingOrSettingTheSameIntervalKeepsThePeriod) {
    auto t = make(TimerKind::Step, 100);
    t->setEnabled(true);
    clock.advanceMs(50);
    t->setEnabled(true);
    t->setInterval(100);
    clock.advanceMs(50);
    EXPECT_EQ(ticksMs, (std::vector<std::int64_t>{100}));
}

TEST_F(Fixture, ANewIntervalRestartsTheRunningPeriodButDoesNotStartAStoppedTimer) {
    auto t = make(TimerKind::Step, 100);
    t->setEnabled(true);
    clock.advanceMs(50);
    t->setInterval(80);
    clock.advanceMs(200);
    EXPECT_EQ(ticksMs, (std::vector<std::int64_t>{130, 210}));
    t->setEnabled(false);
    t->setInterval(20);
    clock.advanceMs(100);
    EXPECT_EQ(ticksMs.size(), 2u);
}

TEST_F(Fixture, ATickDueAtTheMomentOfDisablingDoesNotRun) {
    auto a = make(TimerKind::Window, 100);
    std::unique_ptr<Timer> b;
    // a and b fall due together; a's handler disables b first.
    auto killer = clock.createTimer(TimerKind::Window, 100, [&] { b->setEnabled(false); });
    b = make(TimerKind::Window, 100);
    killer->setEnabled(true);
    b->setEnabled(true);
    clock.advanceMs(100);
    EXPECT_TRUE(ticksMs.empty());
    a.reset();
}

TEST_F(Fixture, StepTimersAddTheTickTimeWindowTimersKeepTheirGrid) {
    clock.setStepTickDurationUs(5000);
    auto step = make(TimerKind::Step, 100);
    std::vector<std::int64_t> windowTicks;
    auto window = clock.createTimer(TimerKind::Window, 100,
                                    [&] { windowTicks.push_back(clock.nowUs() / 1000); });
    step->setEnabled(true);
    window->setEnabled(true);
    clock.advanceMs(330);
    EXPECT_EQ(ticksMs, (std::vector<std::int64_t>{100, 205, 310}));
    EXPECT_EQ(windowTicks, (std::vector<std::int64_t>{105, 200, 300}));
}

TEST_F(Fixture, PostedEventsAndTicksRunInTimeOrder) {
    std::vector<int> order;
    auto t = clock.createTimer(TimerKind::Window, 10, [&] { order.push_back(0); });
    t->setEnabled(true);
    clock.post(5000, [&] { order.push_back(1); });
    clock.post(10000, [&] { order.push_back(2); }); // same time as the tick, scheduled later
    clock.post(15000, [&] { order.push_back(3); });
    clock.advanceMs(15);
    EXPECT_EQ(order, (std::vector<int>{1, 0, 2, 3}));
    EXPECT_EQ(clock.tickCountMs(), 15u);
    clock.handlePendingMessages();
    EXPECT_EQ(clock.tickCountMs(), 16u);
}

} // namespace
} // namespace zrv
