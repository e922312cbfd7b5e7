#include "MidiFeedback.h"
#include "DeskControl.h"
#include "DeskFixture.h"

#include <gtest/gtest.h>

namespace zrv::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class MidiFeedbackTest : public DeskTest {
public:
    DeskControl control{desk};
    MidiMap map = *MidiMapFile::parse("connect F0 01 F7\n"
                                      "release F0 02 F7\n"
                                      "led program 1 note 7:56 21\n"
                                      "led program 2 note 7:57 21 1\n"
                                      "led flash note 1:0 3\n"
                                      "led blackout cc 1:45 127\n"
                                      "led audio 3 note 1:115 1\n"
                                      "led channel1 note 1:100 1\n",
                                      "test.map")
                       .map;
    std::vector<Bytes> sent;
    MidiFeedback feedback{map, desk.panel(), [this](std::span<const std::uint8_t> m) {
                              sent.emplace_back(m.begin(), m.end());
                          }};
    Panel::Subscription watching =
        desk.panel().subscribe([this](const std::string& name) { feedback.changed(name); });

    std::vector<Bytes> take() { return std::exchange(sent, {}); }
    void run(const char* text) { control.run(*DeskCommand::parse(text).command); }
};

TEST_F(MidiFeedbackTest, TheLedsFollowThePanelInTheOrderItChanges) {
    feedback.connect();
    EXPECT_EQ(take(), (std::vector<Bytes>{{0xF0, 1, 0xF7},
                                          {0x96, 56, 0},
                                          {0x96, 57, 1},
                                          {0x90, 0, 0},
                                          {0xB0, 45, 0},
                                          {0x90, 115, 0},
                                          {0x90, 100, 0}}));
    run("program 1");
    EXPECT_EQ(take(), (std::vector<Bytes>{{0x96, 56, 21}}));
    run("program 2");
    const auto programTwo = take();
    ASSERT_GE(programTwo.size(), 2u);
    EXPECT_EQ(programTwo[0], (Bytes{0x96, 56, 0}));
    EXPECT_EQ(programTwo[1], (Bytes{0x96, 57, 21}));

    run("press flash");
    const auto flashOn = take();
    ASSERT_FALSE(flashOn.empty());
    EXPECT_EQ(flashOn[0], (Bytes{0x90, 0, 3}));
    run("release flash");
    const auto flashOff = take();
    ASSERT_FALSE(flashOff.empty());
    EXPECT_EQ(flashOff[0], (Bytes{0x90, 0, 0}));

    run("press blackout");
    EXPECT_EQ(take().front(), (Bytes{0xB0, 45, 127}));
    run("follow");
    const auto following = take();
    EXPECT_NE(std::find(following.begin(), following.end(), Bytes{0xB0, 45, 0}), following.end());
    EXPECT_EQ(following.back(), (Bytes{0x90, 115, 1}));

    // Nothing is sent again that the LED shows already.
    feedback.changed("LED5");
    feedback.changed("IAeverLiquidIndicator1");
    EXPECT_TRUE(take().empty());
}

TEST_F(MidiFeedbackTest, DarkenPutsEveryLedOutThenLetsGo) {
    feedback.connect();
    run("program 1");
    run("press blackout");
    take();
    feedback.darken();
    EXPECT_EQ(take(), (std::vector<Bytes>{{0x96, 56, 0},
                                          {0x96, 57, 0},
                                          {0x90, 0, 0},
                                          {0xB0, 45, 0},
                                          {0x90, 115, 0},
                                          {0x90, 100, 0},
                                          {0xF0, 2, 0xF7}}));
}

} // namespace
} // namespace zrv::test
