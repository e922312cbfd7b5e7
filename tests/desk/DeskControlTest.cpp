#include "DeskControl.h"
#include "DeskFixture.h"

#include <gtest/gtest.h>

namespace zrv::test {
namespace {

class DeskControlTest : public DeskTest {
public:
    DeskControl control{desk};
    void run(const char* text) {
        const auto parsed = DeskCommand::parse(text);
        ASSERT_TRUE(parsed.command) << parsed.error;
        control.run(*parsed.command);
    }
};

TEST_F(DeskControlTest, ProgramIsEnteredAsTwoDigitsAndLeavesTheKeypadAsItWas) {
    run("program 7");
    EXPECT_EQ(desk.state().programNo, 7);
    EXPECT_EQ(shown(desk.panel().programDisplay()), " 7");
    EXPECT_EQ(desk.state().keypadTarget, KeypadTarget::Speed);
    EXPECT_FALSE(desk.state().digitPending);

    // A first digit left waiting by hand does not turn "program 7" into 27.
    desk.Button2Click();
    desk.ProcessTastatur(2);
    run("program 7");
    EXPECT_EQ(desk.state().programNo, 7);
    EXPECT_FALSE(desk.state().digitPending);
    EXPECT_EQ(desk.state().keypadTarget, KeypadTarget::Program);

    run("program 40");
    EXPECT_EQ(desk.state().programNo, 40);
}

TEST_F(DeskControlTest, SpeedKeepsAWaitingProgramDigit) {
    desk.Button2Click();
    desk.ProcessTastatur(2);
    run("speed 5");
    EXPECT_EQ(desk.state().speedLevel, 5);
    EXPECT_TRUE(desk.zrvTimer().enabled());
    EXPECT_EQ(desk.zrvTimer().interval(), Millis{222});
    // As with SPEED then PROG by hand: the waiting "2" and a "3" select 23.
    desk.ProcessTastatur(3);
    EXPECT_EQ(desk.state().programNo, 23);
}

TEST_F(DeskControlTest, AudioModeIsReachedWithThePlusAndMinusButtons) {
    run("audio 3");
    EXPECT_EQ(desk.state().audioMode, AudioMode::StepChase);
    EXPECT_FALSE(desk.zrvTimer().enabled());
    run("audio 1");
    EXPECT_EQ(desk.state().audioMode, AudioMode::ToggleInvert);
    EXPECT_TRUE(desk.zrvTimer().enabled());
    EXPECT_EQ(shown(desk.panel().audioModeDisplay()), "1");
}

// From every state a person leaves the desk in at a party, "follow" makes every beat one
// step of a lit chase, and nothing else step it.
TEST_F(DeskControlTest, FollowMakesEveryBeatOneStepFromAnyState) {
    const struct {
        const char* name;
        void (*before)(Desk&);
    } cases[] = {
        {"fresh start", [](Desk&) {}},
        {"party steps, then BLACK OUT",
         [](Desk& d) {
             d.ProcessTastatur(5);
             d.Button14Click();
             d.Button28Click();
             d.Button28Click();
             d.Button28Click();
             d.Button24Click();
         }},
        {"inverted and reversed at speed 7",
         [](Desk& d) {
             d.ProcessTastatur(7);
             d.Button20Click();
             d.Button23Click();
         }},
        {"mode 3 chosen during a blackout, blackout ended",
         [](Desk& d) {
             d.Button14Click();
             d.Button24Click();
             d.Button28Click();
             d.Button28Click();
             d.Button28Click();
             d.Button24Click();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualClock clock;
        RecordingPort port(clock);
        Desk d(port, clock, clock, kBeat);
        DeskControl control(d);
        c.before(d);
        clock.advance(Millis{3000});
        control.run(DeskCommand::follow());
        EXPECT_FALSE(d.panel().blackoutLamp().Lit());
        EXPECT_FALSE(d.panel().invertLamp().Lit());
        EXPECT_FALSE(d.panel().reverseLamp().Lit());
        EXPECT_EQ(d.state().audioMode, AudioMode::StepChase);
        EXPECT_NE(d.state().programNo, 0);

        port.writes.clear();
        clock.advance(Millis{5000});
        EXPECT_TRUE(port.writes.empty()) << "the step timer still steps";
        for (int beat = 1; beat <= 4; ++beat) {
            control.run(DeskCommand::beat());
            EXPECT_EQ(port.writes.size(), static_cast<std::size_t>(beat));
            EXPECT_NE(port.writes.back().value, 0) << "a lit chase";
        }
    }
}

TEST_F(DeskControlTest, FlashAndClicksRunTheirHandlers) {
    run("press flash");
    EXPECT_TRUE(desk.panel().flashLamp().Lit());
    EXPECT_TRUE(desk.FlashTimer().enabled());
    run("release flash");
    EXPECT_FALSE(desk.panel().flashLamp().Lit());
    run("press blackout");
    EXPECT_TRUE(desk.panel().blackoutLamp().Lit());
    run("press man-invers");
    EXPECT_TRUE(desk.panel().invertLamp().Lit());
    const bool audioLamp = desk.panel().audioLamp().Lit();
    run("beat");
    EXPECT_NE(desk.panel().audioLamp().Lit(), audioLamp);
}

// What a learn mode relies on: each command is heard once it has been carried out, by every
// listener until its subscription ends, also one that ends it while hearing.
TEST_F(DeskControlTest, CommandListenersHearEachCommandAfterItRan) {
    std::vector<std::string> heard;
    bool blackoutWhenHeard = false;
    auto a = control.subscribeCommands([&](const DeskCommand& c) {
        heard.push_back(c.toText());
        blackoutWhenHeard = desk.panel().blackoutLamp().Lit();
    });
    DeskControl::CommandSubscription self;
    int selfHeard = 0;
    self = control.subscribeCommands([&](const DeskCommand&) {
        ++selfHeard;
        self.reset();
    });
    run("press blackout");
    EXPECT_TRUE(blackoutWhenHeard);
    run("program 7");
    a.reset();
    run("follow");
    EXPECT_EQ(heard, (std::vector<std::string>{"press Button24", "program 7"}));
    EXPECT_EQ(selfHeard, 1);
}

TEST(PanelSubscriptionTest, EverySubscriberHearsEachChangeUntilItsSubscriptionEnds) {
    Panel panel;
    std::vector<std::string> first, second;
    auto a = panel.subscribe([&](const std::string& name) { first.push_back(name); });
    {
        const auto b = panel.subscribe([&](const std::string& name) { second.push_back(name); });
        panel.LED5.toggle();
    }
    panel.LED3.toggle();
    a.reset();
    panel.LED4.toggle();
    EXPECT_EQ(first, (std::vector<std::string>{"LED5", "LED3"}));
    EXPECT_EQ(second, (std::vector<std::string>{"LED5"}));

    // A listener that ends its own subscription while it hears a change.
    Panel::Subscription self;
    int heard = 0;
    self = panel.subscribe([&](const std::string&) {
        ++heard;
        self.reset();
    });
    panel.LED1.toggle();
    panel.LED1.toggle();
    EXPECT_EQ(heard, 1);
}

} // namespace
} // namespace zrv::test
