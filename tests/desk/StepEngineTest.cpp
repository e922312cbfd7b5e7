#include "DeskFixture.h"

#include <functional>
#include <map>

namespace zrv::test {
namespace {

// A chase scenario: set the desk up with its own controls, then tick and compare
// the byte of every tick. Actions may run just before a given tick (1-based).
struct Scenario {
    const char* name;
    std::function<void(DeskTest&, Desk&)> setup;
    std::vector<int> outputs;
    std::map<int, std::function<void(Desk&)>> before = {};
};

void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

class StepEngineTest : public DeskTest, public ::testing::WithParamInterface<Scenario> {
public:
    using DeskTest::selectProgram;
};

void reverse(Desk& d) {
    d.Button23Click();
}
void invertCycle(Desk& d, int n) {
    for (int i = 0; i < n; ++i)
        d.Button18Click();
}
void directionCycle(Desk& d, int n) {
    for (int i = 0; i < n; ++i)
        d.Button21Click();
}

const Scenario kScenarios[] = {
    {"Program7Forwards",
     [](DeskTest& t, Desk&) { t.selectProgram(7); },
     {51, 102, 204, 153, 51, 102}},
    {"Program7SelectedInReverseStartsWithAWrapAtItsLastStep",
     [](DeskTest& t, Desk& d) {
         reverse(d);
         t.selectProgram(7);
     },
     {153, 204, 102, 51, 153, 204}},
    {"Program7DirectionCycle1",
     [](DeskTest& t, Desk& d) {
         t.selectProgram(7);
         directionCycle(d, 1);
     },
     {51, 102, 204, 153, 153, 204, 102, 51, 51, 102, 204, 153, 153}},
    {"Program7DirectionCycle2",
     [](DeskTest& t, Desk& d) {
         t.selectProgram(7);
         directionCycle(d, 2);
     },
     {51, 102, 204, 153, 51, 102, 204, 153, 153, 204, 102, 51, 153, 204, 102, 51, 51, 102}},
    {"Program9InvertCycle2",
     [](DeskTest& t, Desk& d) {
         t.selectProgram(9);
         invertCycle(d, 2);
     },
     {24, 36, 66, 129, 24, 36, 66, 129, 231, 219, 189, 126, 231, 219}},
    {"Program7SwitchPendingMovesToProgram8OnTheWrap",
     [](DeskTest& t, Desk& d) {
         t.selectProgram(7);
         d.switchtimerTimer();
     },
     {51, 102, 204, 153, 17, 34, 68}},
    {"Program40SwitchFollowsWithProgram1",
     [](DeskTest& t, Desk& d) {
         t.selectProgram(40);
         d.switchtimerTimer();
     },
     {3, 0, 224, 0, 15, 0, 248, 0, 31, 0, 240, 0, 7, 0, 192, 0, 1, 2}},
    {"Program0StaysDarkAndEveryTickIsAWrap",
     [](DeskTest& t, Desk& d) {
         t.selectProgram(0);
         invertCycle(d, 1);
     },
     {0, 255, 0, 255, 0}},
    {"Program0InvertCycle3",
     [](DeskTest& t, Desk& d) {
         t.selectProgram(0);
         invertCycle(d, 3);
     },
     {0, 0, 0, 255, 255, 255, 0}},
    {"Program0TakesAPendingSwitchAtTheNextWrap",
     [](DeskTest& t, Desk& d) {
         t.selectProgram(0);
         d.switchtimerTimer();
     },
     {0, 1, 2}},
    {"SelectedInReverseWithSwitchPendingTakesTheSwitchAtOnce",
     [](DeskTest& t, Desk& d) {
         reverse(d);
         d.switchtimerTimer();
         t.selectProgram(5);
     },
     {138, 69, 162}},
    // The next program is entered at the old program's last step; cells past the new
    // program's end read dark until the step falls inside it.
    {"Program27ReverseSwitchEntersProgram28PastItsEnd",
     [](DeskTest& t, Desk& d) {
         reverse(d);
         t.selectProgram(27);
         d.switchtimerTimer();
     },
     {0, 0, 0, 0, 0, 0, 0, 1, 128, 2, 64, 4, 32, 8, 16, 8, 1, 128}},
    {"Program27ReverseSwitchInverted",
     [](DeskTest& t, Desk& d) {
         reverse(d);
         d.Button20Click();
         t.selectProgram(27);
         d.switchtimerTimer();
     },
     {255, 255, 255, 255, 255, 255, 255, 254, 127}},
    {"TurnedForwardPastTheEndPassesStep18ToStep2",
     [](DeskTest& t, Desk& d) {
         reverse(d);
         t.selectProgram(27);
         d.switchtimerTimer();
     },
     {0, 0, 0, 16, 8, 32, 4, 64, 2, 128, 1, 8, 16},
     {{2, reverse}}},
    {"Program29ReverseSwitchThenForward",
     [](DeskTest& t, Desk& d) {
         reverse(d);
         t.selectProgram(29);
         d.switchtimerTimer();
     },
     {0, 194, 228},
     {{2, reverse}}},
    {"Program27ForwardsTurningToReverseWithSwitch",
     [](DeskTest& t, Desk& d) {
         t.selectProgram(27);
         directionCycle(d, 1);
     },
     {255, 0, 254, 0, 252, 0, 248, 0, 240, 0, 224, 0, 192, 0, 128, 0, // program 27
      0,   0, 0,   0, 0,   0, 0,   1, 128},                           // 28 from step 16 down
     {{16, [](Desk& d) { d.switchtimerTimer(); }}}},
    // Reversed right after a hand selection made while running forwards: the program
    // restarts from its last step in reverse, with everything a wrap does.
    {"ReversedBeforeTheFirstTickOfAHandSelection",
     [](DeskTest& t, Desk& d) {
         t.selectProgram(7);
         d.switchtimerTimer();
         reverse(d);
     },
     {138, 68, 34, 17, 138}},
    {"NStepsToTheNextProgramFromItsFirstStep",
     [](DeskTest& t, Desk& d) {
         t.selectProgram(7);
         d.zrvTimerTimer();
         d.Button14Click();
     },
     {17, 34}},
};

TEST_P(StepEngineTest, OutputsTickByTick) {
    const Scenario& s = GetParam();
    s.setup(*this, desk);
    std::vector<int> got;
    for (std::size_t i = 1; i <= s.outputs.size(); ++i) {
        if (auto it = s.before.find(static_cast<int>(i)); it != s.before.end())
            it->second(desk);
        desk.zrvTimerTimer();
        got.push_back(desk.state().outputByte);
        ASSERT_GE(desk.state().stepIndex, 1);
        ASSERT_LE(desk.state().stepIndex, 18);
    }
    EXPECT_EQ(got, s.outputs);
    EXPECT_EQ(port.writes.back().value, s.outputs.back());
    EXPECT_EQ(monitor(), s.outputs.back());
}

INSTANTIATE_TEST_SUITE_P(Chases, StepEngineTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeskTest, AutomaticSwitchUpdatesProgramDisplay) {
    selectProgram(40);
    desk.switchtimerTimer();
    ticks(16);
    EXPECT_EQ(shown(desk.panel().programDisplay()), "40");
    ticks(1);
    EXPECT_EQ(desk.state().programNo, 1);
    EXPECT_EQ(shown(desk.panel().programDisplay()), " 1");
    EXPECT_FALSE(desk.state().switchPending);
}

TEST_F(DeskTest, CyclesCountWrapsInBothDirections) {
    selectProgram(7);
    desk.Button18Click(); // invert every wrap
    desk.Button21Click(); // and turn every wrap
    // Forwards 1..4, wrap turns to reverse and inverts, reverse 3..1, wrap back.
    EXPECT_EQ(ticks(10),
              (std::vector<std::uint8_t>{51, 102, 204, 153, 102, 51, 153, 204, 51, 102}));
    EXPECT_FALSE(desk.panel().LED3.Lit());
    EXPECT_FALSE(desk.panel().LED4.Lit());
}

TEST_F(DeskTest, ATickNeverTouchesSpeedAudioBlackoutOrTheStepTimer) {
    desk.Button16Click();
    desk.Button28Click();
    selectProgram(27);
    desk.Button18Click();
    desk.Button21Click();
    desk.switchtimerTimer();
    const bool timerWas = desk.zrvTimer().enabled();
    ticks(40);
    EXPECT_EQ(desk.state().speedLevel, 1);
    EXPECT_EQ(desk.state().audioMode, AudioMode::ToggleInvert);
    EXPECT_FALSE(desk.panel().LED5.Lit());
    EXPECT_EQ(desk.zrvTimer().enabled(), timerWas);
    EXPECT_EQ(desk.zrvTimer().interval(), Millis{1000});
}

} // namespace
} // namespace zrv::test
