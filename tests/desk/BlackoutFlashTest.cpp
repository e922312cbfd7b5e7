#include "DeskFixture.h"

namespace zrv::test {

using namespace std::chrono_literals;

namespace {

class BlackoutFlashTest : public DeskTest {
protected:
    void SetUp() override {
        selectProgram(1);
        desk.Button16Click(); // level 1, 1000 ms
    }
    // (ms since now, byte) of every write in the next ms milliseconds.
    std::vector<std::pair<std::int64_t, int>> writesWithin(std::int64_t ms) {
        clearWrites();
        const auto start = clock.elapsed().count();
        clock.advance(Millis(ms));
        std::vector<std::pair<std::int64_t, int>> out;
        for (const auto& w : port.writes)
            out.emplace_back((w.atUs - start) / 1000, w.value);
        return out;
    }
    using Writes = std::vector<std::pair<std::int64_t, int>>;
};

TEST_F(BlackoutFlashTest, BlackoutDarkensAndHoldsTheChaseWhereItStood) {
    clock.advance(3000ms); // steps 1, 2, 3
    clearWrites();
    desk.Button24Click();
    EXPECT_TRUE(desk.panel().LED5.Lit());
    EXPECT_EQ(port.values(), (std::vector<std::uint8_t>{0}));
    EXPECT_EQ(monitor(), 0);
    EXPECT_TRUE(writesWithin(5000).empty());
    desk.Button24Click();
    EXPECT_FALSE(desk.panel().LED5.Lit());
    EXPECT_EQ(writesWithin(2000), (Writes{{1000, 8}, {2000, 16}}));
}

TEST_F(BlackoutFlashTest, BlackoutEndsAudioMode3AndItsEndStartsTheTimer) {
    for (int i = 0; i < 3; ++i)
        desk.Button28Click();
    desk.Button24Click();
    EXPECT_EQ(desk.state().audioMode, AudioMode::BlinkOnly);
    EXPECT_EQ(shown(desk.panel().audioModeDisplay()), "0");
    desk.Button24Click();
    EXPECT_TRUE(desk.zrvTimer().enabled());
    // Beats no longer step the chase.
    const auto writes = port.writes.size();
    beat();
    EXPECT_EQ(port.writes.size(), writes);
}

TEST_F(DeskTest, BlackoutEndedAtLevelZeroRunsAtTheLastInterval) {
    selectProgram(1);
    desk.Button24Click();
    desk.Button24Click();
    EXPECT_EQ(shown(desk.panel().speedDisplay()), "0");
    clearWrites();
    clock.advance(1000ms);
    EXPECT_EQ(port.values(), (std::vector<std::uint8_t>{1}));
}

TEST_F(BlackoutFlashTest, FlashStrobesFromTheFirstTickAndPhasesCarryOverPresses) {
    desk.Button25MouseDown();
    EXPECT_TRUE(desk.panel().LED6.Lit());
    EXPECT_FALSE(desk.zrvTimer().enabled());
    // Off first after program start, then on, off...
    EXPECT_EQ(writesWithin(375), (Writes{{125, 0}, {250, 255}, {375, 0}}));
    clearWrites();
    desk.Button25MouseUp();
    EXPECT_FALSE(desk.panel().LED6.Lit());
    EXPECT_FALSE(desk.FlashTimer().enabled());
    EXPECT_EQ(port.values(), (std::vector<std::uint8_t>{0}));
    // The chase resumes one full interval after the release.
    EXPECT_EQ(writesWithin(1000), (Writes{{1000, 1}}));
    desk.Button25MouseDown();
    EXPECT_EQ(writesWithin(250), (Writes{{125, 255}, {250, 0}}));
    desk.Button25MouseUp();
}

TEST_F(BlackoutFlashTest, FlashShorterThanOneTickWritesOnlyTheReleaseByte) {
    clock.advance(1500ms);
    clearWrites();
    desk.Button25MouseDown();
    clock.advance(100ms);
    desk.Button25MouseUp();
    EXPECT_EQ(port.values(), (std::vector<std::uint8_t>{0}));
    EXPECT_EQ(writesWithin(1000), (Writes{{1000, 2}}));
}

TEST_F(BlackoutFlashTest, FlashIgnoresInvertAndBlackoutAndItsReleaseRunsTheChase) {
    desk.Button20Click(); // invert on: not applied to flash bytes
    desk.Button24Click(); // blackout
    desk.Button25MouseDown();
    EXPECT_EQ(writesWithin(250), (Writes{{125, 0}, {250, 255}}));
    desk.Button25MouseUp();
    EXPECT_TRUE(desk.panel().LED5.Lit());
    EXPECT_TRUE(desk.zrvTimer().enabled());
    EXPECT_EQ(writesWithin(1000), (Writes{{1000, 254}})); // step 1 of program 1, inverted
    // The next BLACK OUT only ends the (already broken) blackout; the one after darkens.
    clearWrites();
    desk.Button24Click();
    EXPECT_FALSE(desk.panel().LED5.Lit());
    EXPECT_TRUE(port.writes.empty());
    desk.Button24Click();
    EXPECT_EQ(port.values(), (std::vector<std::uint8_t>{0}));
}

TEST_F(BlackoutFlashTest, FlashEndsAudioMode3ForGood) {
    for (int i = 0; i < 3; ++i)
        desk.Button28Click();
    desk.Button25MouseDown();
    EXPECT_EQ(desk.state().audioMode, AudioMode::BlinkOnly);
    EXPECT_EQ(shown(desk.panel().audioModeDisplay()), "0");
    desk.Button25MouseUp();
    EXPECT_EQ(desk.state().audioMode, AudioMode::BlinkOnly);
}

} // namespace
} // namespace zrv::test
