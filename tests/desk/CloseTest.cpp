#include "DeskFixture.h"

namespace zrv::test {

using namespace std::chrono_literals;

namespace {

class CloseTest : public DeskTest {
protected:
    void SetUp() override {
        selectProgram(12);
        for (int i = 0; i < 9; ++i)
            desk.Button16Click();
        desk.Button3Click();
        desk.Button17Click();
        clock.advance(4 * 60ms); // output 255, every lamp lit
        ASSERT_EQ(monitor(), 255);
        clearWrites();
    }
    bool close() {
        bool canClose = false;
        closedAfterUs = clock.elapsed().count();
        desk.FormCloseQuery(canClose);
        closedAfterUs = clock.elapsed().count() - closedAfterUs;
        return canClose;
    }
    std::int64_t closedAfterUs = 0;
};

TEST_F(CloseTest, PortGoesDarkAtOnceLampsKeepTheirPatternAndItTakesHalfASecond) {
    for (int i = 0; i < 3; ++i)
        desk.Button28Click();
    EXPECT_TRUE(close());
    EXPECT_EQ(port.values(), (std::vector<std::uint8_t>{0}));
    EXPECT_EQ(port.writes[0].atUs, clock.elapsed().count() - closedAfterUs);
    EXPECT_EQ(monitor(), 255);
    EXPECT_GT(closedAfterUs, 500'000);
    EXPECT_LE(closedAfterUs, 502'000);
    EXPECT_EQ(desk.state().audioMode, AudioMode::BlinkOnly);
    EXPECT_EQ(shown(desk.panel().audioModeDisplay()), "3"); // not updated at close
    for (const Timer* t :
         {&desk.zrvTimer(), &desk.switchtimer(), &desk.autospeed(), &desk.FlashTimer()})
        EXPECT_FALSE(t->enabled());
}

TEST_F(CloseTest, BeatsAndClicksAreStillHandledDuringTheWait) {
    for (int i = 0; i < 3; ++i)
        desk.Button28Click();
    clock.post(200'000us, [this] { beat(); });
    clock.post(300'000us, [this] { desk.Button14Click(); });
    EXPECT_TRUE(close());
    EXPECT_TRUE(desk.panel().LEDLabel2.Lit());                // the beat was seen...
    EXPECT_EQ(port.values(), (std::vector<std::uint8_t>{0})); // ...but mode 3 had ended
    EXPECT_EQ(desk.state().programNo, 13);
}

TEST_F(CloseTest, ClicksThatLightTheOutputDuringTheWaitAreDarkenedAgain) {
    clock.post(100'000us, [this] { desk.Button25MouseDown(); });
    clock.post(350'000us, [this] { desk.Button25MouseUp(); }); // restarts the chase
    EXPECT_TRUE(close());
    EXPECT_GT(port.writes.size(), 2u);
    EXPECT_EQ(port.writes.back().value, 0);
    EXPECT_FALSE(desk.zrvTimer().enabled());
    EXPECT_FALSE(desk.FlashTimer().enabled());
}

} // namespace
} // namespace zrv::test
