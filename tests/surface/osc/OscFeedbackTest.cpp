#include "OscFeedback.h"

#include "Desk.h"
#include "DeskControl.h"
#include "RecordingPort.h"
#include "VirtualClock.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zrv {
namespace {

constexpr std::uint32_t kBeat = 0xBEA7;

class OscFeedbackTest : public ::testing::Test {
public:
    VirtualClock clock;
    test::RecordingPort port{clock};
    Desk desk{port, clock, clock, kBeat};
    DeskControl control{desk};
    OscFeedback feedback{desk.panel()};
    Panel::Subscription watching = desk.panel().subscribe([this](const std::string& name) {
        feedback.changed(desk.panel(), name, MonoTime(clock.elapsed()));
    });

    void run(const char* text) { control.run(*DeskCommand::parse(text).command); }

    static std::map<std::string, OscArgument> byAddress(const std::vector<OscMessage>& messages) {
        std::map<std::string, OscArgument> m;
        for (const OscMessage& message : messages) {
            EXPECT_EQ(message.arguments.size(), 1u) << message.address;
            EXPECT_TRUE(m.emplace(message.address, message.arguments.at(0)).second)
                << message.address << " twice";
        }
        return m;
    }
};

TEST_F(OscFeedbackTest, TheFullStateHasEveryLampDisplayAndRole) {
    const auto state = byAddress(feedback.fullState());
    for (const std::string& name : desk.panel().componentNames())
        EXPECT_TRUE(state.count("/zrv/" + name)) << name;
    EXPECT_EQ(state.at("/zrv/LEDLabel1"), OscArgument{std::int64_t{1}}); // POWER
    EXPECT_EQ(state.at("/zrv/LED5"), OscArgument{std::int64_t{0}});
    EXPECT_EQ(state.at("/zrv/IAeverLiquidIndicator1"),
              OscArgument{desk.panel().programDisplay().Indicatorstring()});
    for (const char* role : {"program", "speed", "invers", "direct", "audio", "output"})
        EXPECT_EQ(state.at(std::string("/zrv/") + role), OscArgument{std::int64_t{0}}) << role;
    EXPECT_EQ(state.at("/zrv/tempo"), OscArgument{0.0});
    EXPECT_TRUE(feedback.takeChanges().empty());
}

TEST_F(OscFeedbackTest, ChangesComeOnceEachWithTheirLatestValue) {
    run("program 7");
    run("press blackout");
    run("press blackout");
    run("press blackout");
    auto changes = byAddress(feedback.takeChanges());
    EXPECT_EQ(changes.at("/zrv/program"), OscArgument{std::int64_t{7}});
    EXPECT_EQ(changes.at("/zrv/IAeverLiquidIndicator1"),
              OscArgument{desk.panel().programDisplay().Indicatorstring()});
    EXPECT_EQ(changes.at("/zrv/LED5"), OscArgument{std::int64_t{1}});
    EXPECT_TRUE(feedback.takeChanges().empty());

    // Off and on again since the last look: told, so a blink is not lost.
    run("press blackout");
    run("press blackout");
    changes = byAddress(feedback.takeChanges());
    EXPECT_EQ(changes.at("/zrv/LED5"), OscArgument{std::int64_t{1}});
}

TEST_F(OscFeedbackTest, TheOutputMonitorIsAlsoOneByte) {
    run("press blackout");
    feedback.takeChanges();
    run("press blackout");
    run("follow"); // program 1, every beat a step
    feedback.takeChanges();
    for (const std::int64_t expected : {1, 2, 4}) {
        control.run(DeskCommand::beat());
        const auto changes = byAddress(feedback.takeChanges());
        ASSERT_TRUE(changes.count("/zrv/output"));
        EXPECT_EQ(changes.at("/zrv/output"), OscArgument{expected});
        EXPECT_EQ(port.writes.back().value, expected);
    }
}

TEST_F(OscFeedbackTest, TheTempoFollowsTheAudioLamp) {
    for (int beat = 0; beat < 6; ++beat) {
        control.run(DeskCommand::beat());
        clock.advance(Micros(468'750)); // 128 BPM
    }
    const auto changes = byAddress(feedback.takeChanges());
    EXPECT_EQ(changes.at("/zrv/tempo"), OscArgument{128.0});
    EXPECT_TRUE(changes.count("/zrv/LEDLabel2"));
}

TEST(BeatTempoTest, TheMedianIntervalStandsAgainstAMissedOrDoubledBeat) {
    const struct {
        const char* what;
        std::vector<std::int64_t> beatsMs;
        std::optional<double> bpm;
    } cases[] = {
        {"one beat", {0}, std::nullopt},
        {"one interval", {0, 500}, std::nullopt},
        {"steady 120", {0, 500, 1000, 1500}, 120.0},
        {"one missed", {0, 500, 1000, 2000, 2500, 3000}, 120.0},
        {"a pause starts afresh", {0, 500, 1000, 4000, 4400, 4800}, 150.0},
        {"a pause keeps the last until two intervals", {0, 500, 1000, 4000, 4400}, 120.0},
        {"too fast for music", {0, 500, 1000, 1100, 1200, 1300}, 120.0},
    };
    for (const auto& c : cases) {
        BeatTempo tempo;
        for (std::int64_t ms : c.beatsMs)
            tempo.beat(MonoTime(Millis(ms)));
        EXPECT_EQ(tempo.bpm(), c.bpm) << c.what;
    }
}

} // namespace
} // namespace zrv
