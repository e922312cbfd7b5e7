#include "DeskFixture.h"

namespace zrv::test {

using namespace std::chrono_literals;

namespace {

TEST_F(DeskTest, ProgramEntryTakesTwoDigitsAndStopsAtForty) {
    struct Case {
        int first, second;
        int program;
        const char* shown;
    };
    const Case cases[] = {{0, 7, 7, " 7"},  {2, 3, 23, "23"}, {4, 0, 40, "40"},
                          {4, 1, 40, "40"}, {9, 9, 40, "40"}, {0, 0, 0, " 0"}};
    desk.Button2Click();
    for (const auto& c : cases) {
        const auto before = desk.state().programNo;
        desk.ProcessTastatur(static_cast<std::uint8_t>(c.first));
        EXPECT_TRUE(desk.state().digitPending);
        EXPECT_EQ(desk.state().programNo, before);
        desk.ProcessTastatur(static_cast<std::uint8_t>(c.second));
        EXPECT_FALSE(desk.state().digitPending);
        EXPECT_EQ(desk.state().programNo, c.program);
        EXPECT_EQ(shown(desk.panel().programDisplay()), c.shown);
        EXPECT_EQ(desk.state().stepIndex, 0);
    }
    // Program 0's single step switches every channel off.
    selectProgram(12);
    ticks(4);
    ASSERT_EQ(port.writes.back().value, 255);
    selectProgram(0);
    EXPECT_EQ(ticks(1).back(), 0);
    EXPECT_EQ(monitor(), 0);
}

TEST_F(DeskTest, DigitButtonsFeedTheKeypad) {
    using Click = void (Desk::*)();
    const Click digits[10] = {&Desk::Button13Click, &Desk::Button4Click,  &Desk::Button5Click,
                              &Desk::Button6Click,  &Desk::Button7Click,  &Desk::Button8Click,
                              &Desk::Button9Click,  &Desk::Button10Click, &Desk::Button11Click,
                              &Desk::Button12Click};
    for (int d = 0; d <= 9; ++d) {
        (desk.*digits[d])();
        EXPECT_EQ(desk.state().speedLevel, d);
        EXPECT_EQ(shown(desk.panel().speedDisplay()), std::to_string(d));
    }
}

TEST_F(DeskTest, AWaitingDigitSurvivesATargetChangeAndN) {
    desk.Button2Click();
    desk.ProcessTastatur(2);
    desk.Button1Click();
    desk.ProcessTastatur(5);
    EXPECT_EQ(desk.state().speedLevel, 5);
    EXPECT_TRUE(desk.state().digitPending);
    desk.Button2Click();
    desk.ProcessTastatur(3);
    EXPECT_EQ(desk.state().programNo, 23);

    desk.ProcessTastatur(2);
    desk.Button14Click();
    EXPECT_EQ(desk.state().programNo, 24);
    desk.ProcessTastatur(5);
    EXPECT_EQ(desk.state().programNo, 25);
}

TEST_F(DeskTest, NextProgramWrapsToOneAndRestartsInTheRunningDirection) {
    struct Case {
        int from, to;
        bool reverse;
        int stepIndex;
        const char* shown;
    };
    const Case cases[] = {{40, 1, false, 0, " 1"}, {0, 1, false, 0, " 1"}, {7, 8, true, 1, " 8"}};
    for (const auto& c : cases) {
        if (desk.panel().LED4.Lit() != c.reverse)
            desk.Button23Click();
        selectProgram(c.from);
        desk.Button14Click();
        EXPECT_EQ(desk.state().programNo, c.to);
        EXPECT_EQ(desk.state().stepIndex, c.stepIndex);
        EXPECT_EQ(shown(desk.panel().programDisplay()), c.shown);
    }
}

TEST_F(DeskTest, AutoSwitchRequestsEveryFifteenSecondsAndTheWrapCarriesItOut) {
    selectProgram(7);
    desk.Button3Click();
    EXPECT_TRUE(desk.panel().LED1.Lit());
    clock.advance(14999ms);
    EXPECT_FALSE(desk.state().switchPending);
    clock.advance(1ms);
    EXPECT_TRUE(desk.state().switchPending);
    // A flag, not a count: two requests before a wrap make one switch.
    clock.advance(15000ms);
    desk.Button3Click(); // switching off keeps the request
    EXPECT_FALSE(desk.panel().LED1.Lit());
    EXPECT_FALSE(desk.switchtimer().enabled());
    ticks(5);
    EXPECT_EQ(desk.state().programNo, 8);
    ticks(4);
    EXPECT_EQ(desk.state().programNo, 8);
}

TEST_F(DeskTest, CycleButtonsClampResetTheirCountAndShowTheValue) {
    struct Buttons {
        void (Desk::*plus)();
        void (Desk::*minus)();
        std::uint8_t DeskState::*cycle;
        std::uint8_t DeskState::*wraps;
        const Display& display;
    };
    const Panel& p = desk.panel();
    const Buttons groups[] = {
        {&Desk::Button18Click, &Desk::Button19Click, &DeskState::invertCycle,
         &DeskState::invertWraps, p.IAeverLiquidIndicator3},
        {&Desk::Button21Click, &Desk::Button22Click, &DeskState::directionCycle,
         &DeskState::directionWraps, p.IAeverLiquidIndicator4},
    };
    for (const auto& g : groups) {
        (desk.*g.minus)();
        EXPECT_EQ(desk.state().*g.cycle, 0);
        EXPECT_EQ(g.display.shownText(), "0");
        for (int i = 0; i < 12; ++i)
            (desk.*g.plus)();
        EXPECT_EQ(desk.state().*g.cycle, 9);
        EXPECT_EQ(g.display.shownText(), "9");
        selectProgram(0);
        ticks(4); // three wraps counted
        EXPECT_EQ(desk.state().*g.wraps, 3);
        (desk.*g.minus)();
        EXPECT_EQ(desk.state().*g.cycle, 8);
        EXPECT_EQ(desk.state().*g.wraps, 0);
        while (desk.state().*g.cycle > 0)
            (desk.*g.minus)();
    }
}

TEST_F(DeskTest, ManualTogglesEndOnlyTheirOwnAudioMode) {
    struct Case {
        AudioMode audioMode;
        void (Desk::*button)();
        AudioMode modeAfter;
        const char* shownAfter;
    };
    using enum AudioMode;
    const Case cases[] = {{ToggleInvert, &Desk::Button20Click, BlinkOnly, "0"},
                          {ToggleDirection, &Desk::Button20Click, ToggleDirection, "2"},
                          {ToggleDirection, &Desk::Button23Click, BlinkOnly, "0"},
                          {ToggleInvert, &Desk::Button23Click, ToggleInvert, "1"}};
    for (const auto& c : cases) {
        while (desk.state().audioMode < c.audioMode)
            desk.Button28Click();
        while (desk.state().audioMode > c.audioMode)
            desk.Button29Click();
        (desk.*c.button)();
        EXPECT_EQ(desk.state().audioMode, c.modeAfter);
        EXPECT_EQ(shown(desk.panel().audioModeDisplay()), c.shownAfter);
    }
}

TEST_F(DeskTest, ManualTogglesActFromTheNextStepAndResetTheirCycle) {
    selectProgram(7);
    ticks(2); // 51, 102
    desk.Button18Click();
    desk.Button21Click();
    const auto writes = port.writes.size();
    desk.Button20Click();
    desk.Button23Click();
    EXPECT_EQ(port.writes.size(), writes); // nothing recomputed at the press
    EXPECT_EQ(desk.state().invertCycle, 0);
    EXPECT_EQ(desk.state().directionCycle, 0);
    EXPECT_EQ(shown(desk.panel().invertCycleDisplay()), "0");
    EXPECT_EQ(ticks(3), (std::vector<std::uint8_t>{204, 102, 51}));
}

} // namespace
} // namespace zrv::test
