#include "DeskFixture.h"

namespace zrv::test {

using namespace std::chrono_literals;

namespace {

TEST_F(DeskTest, StartsDarkWithDisplaysAtTheirDesignedText) {
    ASSERT_EQ(port.writes.size(), 1u);
    EXPECT_EQ(port.writes[0].port, 888);
    EXPECT_EQ(port.writes[0].value, 0);
    EXPECT_EQ(monitor(), 0);
    const auto& p = desk.panel();
    EXPECT_EQ(shown(p.IAeverLiquidIndicator1), "00");
    for (const Display* d : {&p.IAeverLiquidIndicator2, &p.IAeverLiquidIndicator3,
                             &p.IAeverLiquidIndicator4, &p.IAeverLiquidIndicator5})
        EXPECT_EQ(shown(*d), "0") << d->name();
    EXPECT_TRUE(p.LEDLabel1.Lit());
    for (const Lamp* l : {&p.LED1, &p.LED2, &p.LED3, &p.LED4, &p.LED5, &p.LED6, &p.LEDLabel2})
        EXPECT_FALSE(l->Lit()) << l->name();
    EXPECT_EQ(desk.state().programNo, 0);
    EXPECT_EQ(desk.state().stepIndex, 1);
    for (const Timer* t :
         {&desk.zrvTimer(), &desk.switchtimer(), &desk.autospeed(), &desk.FlashTimer()})
        EXPECT_FALSE(t->enabled());
    // Nothing moves on its own.
    clock.advance(60000ms);
    EXPECT_EQ(port.writes.size(), 1u);
}

TEST_F(DeskTest, MonitorLampsShowEveryBitOfTheOutput) {
    struct Case {
        int program;
        int ticks;
        std::uint8_t expected;
    };
    // Patterns reached by playing programs forwards from their first step.
    const Case cases[] = {{0, 1, 0},   {12, 4, 255}, {1, 1, 1}, {1, 8, 128},
                          {6, 8, 138}, {9, 1, 24},   {9, 2, 36}};
    for (const auto& c : cases) {
        selectProgram(c.program);
        ticks(c.ticks);
        EXPECT_EQ(port.writes.back().value, c.expected);
        EXPECT_EQ(monitor(), c.expected) << "program " << c.program;
    }
}

TEST_F(DeskTest, IndicateOutputWritesThePortFirstAndRedrawsLitLamps) {
    selectProgram(17); // 60, 60: the same byte twice
    std::vector<std::string> events;
    const auto subscription = desk.panel().subscribe([&](const std::string& name) {
        events.push_back(name + (desk.panel().lamp(name)->Lit() ? "+" : "-"));
    });
    desk.zrvTimerTimer();
    const auto writesBefore = port.writes.size();
    events.clear();
    desk.zrvTimerTimer();
    EXPECT_EQ(port.writes.size(), writesBefore + 1);
    EXPECT_EQ(port.writes.back().value, 60);
    // Lit lamps go dark and come back within the call; channels 3..6.
    EXPECT_EQ(events, (std::vector<std::string>{"zrvch3-", "zrvch4-", "zrvch5-", "zrvch6-",
                                                "zrvch6+", "zrvch5+", "zrvch4+", "zrvch3+"}));
    EXPECT_EQ(monitor(), 60);
}

TEST(DisplayTest, TextIsRightAlignedOrCutToItsPlaces) {
    Panel panel;
    Display& two = panel.IAeverLiquidIndicator1;
    Display& one = panel.IAeverLiquidIndicator2;
    const struct {
        const char* text;
        const char* twoPlaces;
        const char* onePlace;
    } cases[] = {{"00", "00", "0"},
                 {"7", " 7", "7"},
                 {"12", "12", "1"},
                 {"123", "12", "1"},
                 {"", "  ", " "}};
    for (const auto& c : cases) {
        two.setIndicatorstring(c.text);
        one.setIndicatorstring(c.text);
        EXPECT_EQ(two.shownText(), c.twoPlaces) << c.text;
        EXPECT_EQ(one.shownText(), c.onePlace) << c.text;
    }
}

TEST(PanelTest, ComponentsAreFoundByNameAndNotifyOnlyOnChange) {
    Panel panel;
    std::vector<std::string> changed;
    const auto subscription =
        panel.subscribe([&](const std::string& name) { changed.push_back(name); });
    ASSERT_EQ(panel.lamp("zrvch8"), &panel.zrvch[7]);
    ASSERT_EQ(panel.lamp("LEDLabel2"), &panel.LEDLabel2);
    ASSERT_EQ(panel.display("IAeverLiquidIndicator5"), &panel.IAeverLiquidIndicator5);
    EXPECT_EQ(panel.lamp("LED7"), nullptr);
    EXPECT_EQ(panel.display("LED1"), nullptr);
    panel.LED5.setLit(false);
    panel.LED5.toggle();
    panel.LED5.setLit(true);
    panel.IAeverLiquidIndicator5.showNumber(3);
    panel.IAeverLiquidIndicator5.showNumber(3);
    EXPECT_EQ(changed, (std::vector<std::string>{"LED5", "IAeverLiquidIndicator5"}));
}

} // namespace
} // namespace zrv::test
