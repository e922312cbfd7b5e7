#include "DeskFixture.h"

namespace zrv::test {

using namespace std::chrono_literals;

namespace {

class AudioModeTest : public DeskTest {
protected:
    void setMode(AudioMode mode) {
        while (desk.state().audioMode < mode)
            desk.Button28Click();
        while (desk.state().audioMode > mode)
            desk.Button29Click();
    }
};

TEST_F(AudioModeTest, ButtonsStepTheModeWithinZeroToThreeAndRunOrStopTheTimer) {
    struct Step {
        void (Desk::*button)();
        AudioMode mode;
        const char* shown;
        bool timerRuns;
    };
    using enum AudioMode;
    const Step steps[] = {
        {&Desk::Button29Click, BlinkOnly, "0", true},
        {&Desk::Button28Click, ToggleInvert, "1", true},
        {&Desk::Button28Click, ToggleDirection, "2", true},
        {&Desk::Button28Click, StepChase, "3", false},
        {&Desk::Button28Click, StepChase, "3", false},
        {&Desk::Button29Click, ToggleDirection, "2", true},
        {&Desk::Button29Click, ToggleInvert, "1", true},
        {&Desk::Button29Click, BlinkOnly, "0", true},
    };
    for (const auto& s : steps) {
        (desk.*s.button)();
        EXPECT_EQ(desk.state().audioMode, s.mode);
        EXPECT_EQ(desk.zrvTimer().enabled(), s.timerRuns);
        EXPECT_EQ(shown(desk.panel().audioModeDisplay()), s.shown);
    }
}

TEST_F(AudioModeTest, AudioMinusRightAfterStartRunsTheChaseAtOneSecond) {
    selectProgram(1);
    desk.Button29Click();
    clearWrites();
    clock.advance(2000ms);
    EXPECT_EQ(port.values(), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(shown(desk.panel().speedDisplay()), "0");
}

TEST_F(AudioModeTest, WhatABeatDoesInEachMode) {
    struct Case {
        AudioMode mode;
        bool blackout;
        bool steps;
        bool togglesInvert;
        bool togglesReverse;
    };
    using enum AudioMode;
    const Case cases[] = {
        {BlinkOnly, false, false, false, false},      {ToggleInvert, false, false, true, false},
        {ToggleDirection, false, false, false, true}, {StepChase, false, true, false, false},
        {StepChase, true, false, false, false},       {ToggleInvert, true, false, true, false},
        {ToggleDirection, true, false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << static_cast<int>(c.mode) << " blackout " << c.blackout);
        selectProgram(1);
        setMode(c.mode);
        if (desk.panel().LED5.Lit() != c.blackout)
            desk.Button24Click();
        setMode(c.mode); // BLACK OUT may have ended mode 3
        const bool invert = desk.panel().LED3.Lit();
        const bool reverse = desk.panel().LED4.Lit();
        const bool audio = desk.panel().LEDLabel2.Lit();
        const auto writes = port.writes.size();
        beat();
        EXPECT_NE(desk.panel().LEDLabel2.Lit(), audio);
        EXPECT_EQ(port.writes.size(), writes + (c.steps ? 1 : 0));
        EXPECT_EQ(desk.panel().LED3.Lit(), invert != c.togglesInvert);
        EXPECT_EQ(desk.panel().LED4.Lit(), reverse != c.togglesReverse);
        EXPECT_EQ(desk.state().audioMode, c.mode);
    }
}

TEST_F(AudioModeTest, TenBeatsInModeZeroLeaveTheAudioLampAsItWas) {
    desk.Button25MouseDown();
    for (int i = 0; i < 10; ++i)
        beat();
    EXPECT_FALSE(desk.panel().LEDLabel2.Lit());
}

TEST_F(AudioModeTest, EveryBeatInModeThreeIsOneStep) {
    selectProgram(1);
    desk.Button16Click();
    setMode(AudioMode::StepChase);
    clearWrites();
    beat();
    beat();
    clock.advance(5000ms); // the timer is stopped: beats alone move the chase
    beat();
    EXPECT_EQ(port.values(), (std::vector<std::uint8_t>{1, 2, 4}));
}

TEST_F(AudioModeTest, ModeThreeChosenDuringBlackoutThenEndedRunsTimerAndBeats) {
    selectProgram(1);
    desk.Button24Click();
    setMode(AudioMode::StepChase);
    desk.Button24Click(); // ends blackout and starts the timer whatever the mode
    EXPECT_EQ(desk.state().audioMode, AudioMode::StepChase);
    clearWrites();
    clock.advance(500ms);
    beat();
    clock.advance(500ms);
    EXPECT_EQ(port.timesMs().size(), 2u);
    EXPECT_EQ(port.values(), (std::vector<std::uint8_t>{1, 2}));
}

TEST_F(AudioModeTest, ModeThreeLastsUntilTheNextSweepTick) {
    desk.Button16Click();
    desk.Button17Click();
    clock.advance(1000ms);
    setMode(AudioMode::StepChase);
    clock.advance(999ms);
    EXPECT_EQ(desk.state().audioMode, AudioMode::StepChase);
    clock.advance(1ms);
    EXPECT_EQ(desk.state().audioMode, AudioMode::BlinkOnly);
    EXPECT_EQ(shown(desk.panel().audioModeDisplay()), "0");
}

TEST_F(AudioModeTest, InvertByBeatShowsFromTheNextStep) {
    selectProgram(1);
    setMode(AudioMode::ToggleInvert);
    desk.zrvTimerTimer();
    const auto writes = port.writes.size();
    beat();
    EXPECT_EQ(port.writes.size(), writes);
    desk.zrvTimerTimer();
    EXPECT_EQ(port.writes.back().value, 255 - 2);
}

TEST_F(AudioModeTest, OnlyTheBeatNumberCountsWhateverItsParameters) {
    EXPECT_TRUE(desk.DefaultHandler(kBeat, 0, 0));
    EXPECT_TRUE(desk.DefaultHandler(kBeat, 0xFFFFFFFF, 7));
    EXPECT_FALSE(desk.panel().LEDLabel2.Lit());
    EXPECT_FALSE(desk.DefaultHandler(kBeat + 1, 1, 1));
    EXPECT_FALSE(desk.DefaultHandler(0, 1, 1));
    EXPECT_FALSE(desk.panel().LEDLabel2.Lit());
}

} // namespace
} // namespace zrv::test
