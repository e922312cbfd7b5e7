#include "DeskFixture.h"

namespace zrv::test {

using namespace std::chrono_literals;

namespace {

// Times (ms since the fixture's clock started) of the chase's port writes.
class SpeedTest : public DeskTest {
protected:
    void SetUp() override {
        selectProgram(1);
        clearWrites();
    }
    std::vector<std::int64_t> writesWithin(std::int64_t ms) {
        clearWrites();
        clock.advance(Millis(ms));
        return port.timesMs();
    }
    std::int64_t t0() const { return clock.elapsed().count() / 1000; }
};

TEST_F(SpeedTest, EachLevelSetsTheTableInterval) {
    const int expected[] = {0, 1000, 667, 500, 333, 222, 166, 125, 80, 60};
    for (int level = 1; level <= 9; ++level) {
        desk.Button16Click();
        ASSERT_EQ(desk.state().speedLevel, level);
        EXPECT_EQ(desk.zrvTimer().interval(), Millis{expected[level]});
        EXPECT_TRUE(desk.zrvTimer().enabled());
        EXPECT_EQ(shown(desk.panel().speedDisplay()), std::to_string(level));
    }
}

TEST_F(SpeedTest, FirstStepComesOneFullIntervalAfterStarting) {
    desk.Button16Click();
    const auto start = t0();
    const auto times = writesWithin(3500);
    EXPECT_EQ(times, (std::vector<std::int64_t>{start + 1000, start + 2000, start + 3000}));
}

TEST_F(SpeedTest, StepPeriodIsIntervalPlusTickTime) {
    clock.setStepTickDuration(300us);
    for (int i = 0; i < 9; ++i)
        desk.Button16Click(); // level 9: 60 ms
    const auto start = clock.elapsed().count();
    clearWrites();
    clock.advance(250ms);
    ASSERT_EQ(port.writes.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(port.writes[i].atUs, start + 60000 * static_cast<std::int64_t>(i + 1) +
                                           300 * static_cast<std::int64_t>(i));
}

TEST_F(SpeedTest, PlusAtNineKeepsTheRhythm) {
    for (int i = 0; i < 9; ++i)
        desk.Button16Click();
    const auto start = t0();
    clock.advance(90ms); // one step at 60, the next due at 120
    desk.Button16Click();
    EXPECT_EQ(desk.state().speedLevel, 9);
    EXPECT_EQ(shown(desk.panel().speedDisplay()), "9");
    clearWrites();
    clock.advance(40ms);
    EXPECT_EQ(port.timesMs(), (std::vector<std::int64_t>{start + 120}));
}

TEST_F(SpeedTest, MinusToZeroStopsAndPlusRestartsWithAFullPeriod) {
    desk.Button16Click();
    clock.advance(1500ms);
    desk.Button15Click();
    EXPECT_FALSE(desk.zrvTimer().enabled());
    EXPECT_EQ(shown(desk.panel().speedDisplay()), "0");
    EXPECT_TRUE(writesWithin(5000).empty());
    desk.Button15Click(); // at 0: stays 0, still stopped
    EXPECT_EQ(desk.state().speedLevel, 0);
    desk.Button16Click();
    const auto start = t0();
    EXPECT_EQ(writesWithin(1000), (std::vector<std::int64_t>{start + 1000}));
}

TEST_F(SpeedTest, LevelChangeDuringBlackoutDoesNotStartTheChase) {
    desk.Button24Click(); // blackout
    desk.Button16Click();
    desk.Button16Click();
    EXPECT_EQ(shown(desk.panel().speedDisplay()), "2");
    EXPECT_EQ(desk.zrvTimer().interval(), 667ms);
    EXPECT_FALSE(desk.zrvTimer().enabled());
    desk.Button24Click(); // blackout ends
    const auto start = t0();
    EXPECT_EQ(writesWithin(1400), (std::vector<std::int64_t>{start + 667, start + 1334}));
}

TEST_F(SpeedTest, EveryWayOfApplyingALevelEndsAudioMode3) {
    const std::function<void(Desk&)> ways[] = {
        [](Desk& d) { d.Button16Click(); },
        [](Desk& d) { d.Button15Click(); },
        [](Desk& d) {
            d.Button1Click();
            d.ProcessTastatur(4);
        },
        [](Desk& d) { d.autospeedTimer(); },
    };
    for (const auto& way : ways) {
        desk.Button16Click();
        for (int i = 0; i < 3; ++i)
            desk.Button28Click();
        ASSERT_EQ(desk.state().audioMode, AudioMode::StepChase);
        ASSERT_FALSE(desk.zrvTimer().enabled());
        way(desk);
        EXPECT_EQ(desk.state().audioMode, AudioMode::BlinkOnly);
        EXPECT_EQ(shown(desk.panel().audioModeDisplay()), "0");
        EXPECT_EQ(desk.zrvTimer().enabled(), desk.state().speedLevel > 0);
        EXPECT_EQ(desk.zrvTimer().interval(),
                  Millis{Desk::kSpeedIntervalsMs[desk.state().speedLevel]});
    }
}

TEST_F(SpeedTest, AutoSpeedAtZeroRaisesSilentlyThenSweepsUp) {
    desk.Button17Click();
    EXPECT_TRUE(desk.panel().LED2.Lit());
    EXPECT_TRUE(desk.autospeed().enabled());
    EXPECT_EQ(desk.state().speedLevel, 1);
    EXPECT_EQ(shown(desk.panel().speedDisplay()), "0");
    EXPECT_FALSE(desk.zrvTimer().enabled());
    const auto start = t0();
    clock.advance(2000ms);
    EXPECT_EQ(desk.state().speedLevel, 2);
    EXPECT_EQ(shown(desk.panel().speedDisplay()), "2");
    EXPECT_EQ(desk.zrvTimer().interval(), 667ms);
    EXPECT_EQ(writesWithin(667).front(), start + 2667);
}

TEST_F(SpeedTest, SweepRunsBetweenOneAndNine) {
    struct Case {
        const char* name;
        int startLevel;
        std::vector<int> levels;
    };
    const Case cases[] = {
        {"from 5 first time: downwards", 5, {4, 3, 2, 1, 2, 3}},
        // The direction is kept when the sweep is switched off.
        {"from 8 later: still upwards", 8, {9, 8, 7, 6, 5, 4, 3, 2, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desk.Button1Click();
        desk.ProcessTastatur(static_cast<std::uint8_t>(c.startLevel));
        desk.Button17Click();
        std::vector<int> got;
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            clock.advance(2000ms);
            got.push_back(desk.state().speedLevel);
        }
        EXPECT_EQ(got, c.levels);
        desk.Button17Click();
        EXPECT_FALSE(desk.autospeed().enabled());
        EXPECT_FALSE(desk.panel().LED2.Lit());
    }
}

TEST_F(SpeedTest, SweepFindingZeroTurnsUpwardsToOne) {
    desk.Button1Click();
    desk.ProcessTastatur(5);
    desk.Button17Click();
    clock.advance(2000ms); // 4, running down
    desk.ProcessTastatur(0);
    clock.advance(2000ms);
    EXPECT_EQ(desk.state().speedLevel, 1);
    EXPECT_TRUE(desk.state().sweepUp);
    EXPECT_EQ(shown(desk.panel().speedDisplay()), "1");
    EXPECT_TRUE(desk.zrvTimer().enabled());
    clock.advance(2000ms);
    EXPECT_EQ(desk.state().speedLevel, 2);
}

TEST_F(SpeedTest, SweepSwitchedOffAtZeroLeavesOneSilently) {
    desk.Button1Click();
    desk.ProcessTastatur(5);
    desk.Button17Click();
    desk.ProcessTastatur(0);
    desk.Button17Click();
    EXPECT_EQ(desk.state().speedLevel, 1);
    EXPECT_EQ(shown(desk.panel().speedDisplay()), "0");
    EXPECT_FALSE(desk.zrvTimer().enabled());
    EXPECT_FALSE(desk.autospeed().enabled());
}

TEST_F(SpeedTest, SweepTickWhileFlashHeldRestartsTheChase) {
    desk.Button1Click();
    desk.ProcessTastatur(3);
    desk.Button17Click();
    desk.Button25MouseDown();
    EXPECT_FALSE(desk.zrvTimer().enabled());
    clock.advance(2000ms);
    EXPECT_TRUE(desk.zrvTimer().enabled());
    EXPECT_TRUE(desk.FlashTimer().enabled());
}

} // namespace
} // namespace zrv::test
