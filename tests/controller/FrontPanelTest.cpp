#include "DeskApplication.h"
#include "HoldButton.h"
#include "LampWidget.h"
#include "LedLabelWidget.h"
#include "PanelFont.h"
#include "RecordingPort.h"
#include "SegmentDisplay.h"
#include "TForm1.h"
#include "VirtualClock.h"
#include "WindowMessaging.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace zrv {
namespace {

constexpr std::uint32_t kBeat = 0xC0DE;

using test::RecordingPort;

class FrontPanelTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(port.onlyTo(kLightPort)); }
    template <typename T = QWidget> T* find(const char* name) {
        auto* w = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    RecordingPort port;
    DeskApplication application{port, kBeat};
    TForm1 form{application.control()};
};

struct Geometry {
    const char* name;
    int left, top, width, height; // width/height 0: not checked
    const char* caption;          // nullptr: no caption to check
};

// The panel as designed: frames, buttons, lamps and displays.
const Geometry kLayout[] = {
    {"Bevel16", 8, 8, 465, 273, nullptr},
    {"Bevel4", 16, 16, 161, 209, nullptr},
    {"Bevel1", 24, 24, 49, 49, nullptr},
    {"Bevel2", 24, 80, 49, 49, nullptr},
    {"Bevel3", 24, 136, 49, 81, nullptr},
    {"Bevel7", 16, 232, 161, 41, nullptr},
    {"Bevel5", 184, 16, 65, 105, nullptr},
    {"Bevel6", 184, 128, 65, 65, nullptr},
    {"Bevel8", 184, 200, 137, 73, nullptr},
    {"Bevel9", 256, 16, 65, 105, nullptr},
    {"Bevel10", 256, 128, 65, 65, nullptr},
    {"Bevel11", 328, 16, 65, 105, nullptr},
    {"Bevel12", 328, 128, 65, 65, nullptr},
    {"Bevel15", 400, 16, 65, 73, nullptr},
    {"Bevel13", 400, 96, 65, 105, nullptr},
    {"Bevel14", 328, 200, 137, 73, nullptr},
    {"Button1", 38, 48, 20, 20, ""},
    {"Button2", 38, 104, 20, 20, ""},
    {"Button3", 38, 192, 20, 20, ""},
    {"Button4", 86, 96, 20, 20, "&1"},
    {"Button5", 118, 96, 20, 20, "&2"},
    {"Button6", 150, 96, 20, 20, "&3"},
    {"Button7", 86, 128, 20, 20, "&4"},
    {"Button8", 118, 128, 20, 20, "&5"},
    {"Button9", 150, 128, 20, 20, "&6"},
    {"Button10", 86, 160, 20, 20, "&7"},
    {"Button11", 118, 160, 20, 20, "&8"},
    {"Button12", 150, 160, 20, 20, "&9"},
    {"Button13", 86, 192, 20, 20, "&0"},
    {"Button14", 150, 192, 20, 20, "N"},
    {"Button15", 190, 96, 20, 20, "-"},
    {"Button16", 222, 96, 20, 20, "+"},
    {"Button17", 190, 152, 20, 20, ""},
    {"Button19", 262, 96, 20, 20, "-"},
    {"Button18", 294, 96, 20, 20, "+"},
    {"Button20", 262, 152, 20, 20, ""},
    {"Button22", 334, 96, 20, 20, "-"},
    {"Button21", 366, 96, 20, 20, "+"},
    {"Button23", 334, 152, 20, 20, ""},
    {"Button24", 406, 128, 20, 20, ""},
    {"Button25", 406, 176, 20, 20, "X"},
    {"Button28", 420, 210, 20, 20, "+"},
    {"Button29", 420, 242, 20, 20, "-"},
    {"LED1", 43, 144, 12, 13, nullptr},
    {"LED2", 224, 155, 12, 13, nullptr},
    {"LED3", 296, 155, 12, 13, nullptr},
    {"LED4", 368, 155, 12, 13, nullptr},
    {"LED5", 440, 131, 12, 13, nullptr},
    {"LED6", 440, 179, 12, 13, nullptr},
    {"zrvch1", 34, 254, 12, 13, nullptr},
    {"zrvch2", 50, 254, 12, 13, nullptr},
    {"zrvch3", 66, 254, 12, 13, nullptr},
    {"zrvch4", 82, 254, 12, 13, nullptr},
    {"zrvch5", 98, 254, 12, 13, nullptr},
    {"zrvch6", 114, 254, 12, 13, nullptr},
    {"zrvch7", 130, 254, 12, 13, nullptr},
    {"zrvch8", 146, 254, 12, 13, nullptr},
    {"LEDLabel1", 404, 26, 57, 0, nullptr},
    {"LEDLabel2", 404, 58, 57, 0, nullptr},
    {"IAeverLiquidIndicator1", 100, 32, 57, 49, nullptr},
    {"IAeverLiquidIndicator2", 204, 32, 35, 49, nullptr},
    {"IAeverLiquidIndicator3", 276, 32, 35, 49, nullptr},
    {"IAeverLiquidIndicator4", 348, 32, 35, 49, nullptr},
    {"IAeverLiquidIndicator5", 364, 212, 35, 49, nullptr},
};

TEST_F(FrontPanelTest, WindowIsTheDesignedFixedBlackPanel) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ZRV-1200 Lighting Desk"));
    EXPECT_EQ(form.size(), QSize(478, 286));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.pos(), QPoint(274, 153));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::black));
    const auto flags = form.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form.font(), panelFont(11));
}

TEST_F(FrontPanelTest, EveryControlSitsWhereDesignedWithItsCaption) {
    for (const auto& g : kLayout) {
        SCOPED_TRACE(g.name);
        QWidget* w = find(g.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->pos(), QPoint(g.left, g.top));
        if (g.width) {
            EXPECT_EQ(w->width(), g.width);
        }
        if (g.height) {
            EXPECT_EQ(w->height(), g.height);
        }
        if (g.caption) {
            EXPECT_EQ(qobject_cast<QPushButton*>(w)->text(), QString::fromLatin1(g.caption));
        }
    }
}

TEST_F(FrontPanelTest, LabelsAreYellowTextsInPlace) {
    struct Label {
        const char* name;
        int minLeft, maxLeft, top;
        const char* text;
    };
    const Label labels[] = {
        {"Label1", 30, 30, 32, "SPEED"},
        {"Label2", 33, 33, 88, "PROG"},
        {"Label3", 34, 34, 160, "AUTO-"},
        {"Label4", 27, 27, 176, "SWITCH"},
        {"Label12", 48, 48, 237, "OUTPUT MONITOR"},
        {"Label5", 192, 192, 24, "S"},
        {"Label6", 192, 192, 37, "P"},
        {"Label7", 192, 192, 50, "E"},
        {"Label8", 192, 192, 63, "E"},
        {"Label9", 192, 192, 75, "D"},
        {"Label11", 201, 201, 136, "AUTO"},
        {"Label10", 198, 198, 176, "SPEED"},
        {"Label13", 194, 194, 213, "PROFESSIONAL"},
        {"Label14", 194, 194, 229, "LIGHTING SYSTEM"},
        {"Label16", 266, 266, 253, "ZRV-1200"},
        {"Label17", 264, 266, 21, "I"},
        {"Label18", 264, 266, 31, "N"},
        {"Label19", 264, 266, 42, "V"},
        {"Label20", 264, 266, 54, "E"},
        {"Label21", 264, 266, 65, "R"},
        {"Label22", 264, 266, 76, "S"},
        {"Label23", 276, 276, 136, "MAN"},
        {"Label24", 267, 267, 176, "INVERS"},
        {"Label25", 336, 338, 20, "D"},
        {"Label26", 336, 338, 31, "I"},
        {"Label27", 336, 338, 42, "R"},
        {"Label28", 336, 338, 54, "E"},
        {"Label29", 336, 338, 65, "C"},
        {"Label30", 336, 338, 76, "T"},
        {"Label31", 348, 348, 136, "MAN"},
        {"Label32", 331, 331, 176, "DIRECTION"},
        {"Label33", 402, 402, 109, "BLACK OUT"},
        {"Label34", 417, 417, 157, "FLASH"},
        {"Label35", 338, 340, 205, "A"},
        {"Label36", 338, 340, 217, "U"},
        {"Label37", 338, 340, 230, "D"},
        {"Label38", 338, 340, 243, "I"},
        {"Label39", 338, 340, 255, "O"},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.name);
        auto* label = find<QLabel>(l.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromLatin1(l.text));
        EXPECT_GE(label->x(), l.minLeft);
        EXPECT_LE(label->x(), l.maxLeft);
        EXPECT_EQ(label->y(), l.top);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    }
    auto* blackOut = find<QLabel>("Label33");
    EXPECT_TRUE(blackOut->autoFillBackground());
    EXPECT_EQ(blackOut->palette().color(QPalette::Window), QColor(128, 0, 0));
}

TEST_F(FrontPanelTest, BigCaptionsUseTheLargerFont) {
    for (const char* name :
         {"Button15", "Button16", "Button17", "Button18", "Button19", "Button20", "Button21",
          "Button22", "Button23", "Button24", "Button25", "Button28", "Button29"})
        EXPECT_EQ(find(name)->font().pixelSize(), 19) << name;
    for (const char* name : {"Button1", "Button4", "Button13", "Button14"})
        EXPECT_EQ(find(name)->font().pixelSize(), 11) << name;
}

TEST_F(FrontPanelTest, TabOrderRunsThroughTheButtonsAsDesigned) {
    const char* order[] = {"Button1",  "Button2",  "Button3",  "Button4",  "Button5",  "Button6",
                           "Button7",  "Button8",  "Button9",  "Button10", "Button11", "Button12",
                           "Button13", "Button14", "Button15", "Button16", "Button17", "Button18",
                           "Button19", "Button20", "Button21", "Button22", "Button23", "Button24",
                           "Button25", "Button28", "Button29"};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_EQ(find(order[i])->nextInFocusChain(), find(order[i + 1])) << order[i];
}

TEST_F(FrontPanelTest, StartsWithDesignedLampsAndDisplays) {
    EXPECT_TRUE(find<LedLabelWidget>("LEDLabel1")->Lit());
    EXPECT_FALSE(find<LedLabelWidget>("LEDLabel2")->Lit());
    EXPECT_EQ(find<LedLabelWidget>("LEDLabel1")->caption(), QStringLiteral("POWER"));
    EXPECT_EQ(find<LedLabelWidget>("LEDLabel2")->caption(), QStringLiteral("AUDIO"));
    EXPECT_EQ(find<SegmentDisplay>("IAeverLiquidIndicator1")->shownText(), QStringLiteral("00"));
    EXPECT_EQ(find<SegmentDisplay>("IAeverLiquidIndicator2")->shownText(), QStringLiteral("0"));
    for (const char* name : {"LED1", "LED5", "zrvch1", "zrvch8"})
        EXPECT_FALSE(find<LampWidget>(name)->Lit()) << name;
    EXPECT_EQ(port.values(), (std::vector<std::uint8_t>{0}));
}

TEST_F(FrontPanelTest, SpeedPlusStartsTheChaseAndTheMonitorFollows) {
    QTest::mouseClick(find("Button16"), Qt::LeftButton);
    EXPECT_EQ(find<SegmentDisplay>("IAeverLiquidIndicator2")->shownText(), QStringLiteral("1"));
    EXPECT_TRUE(form.desk().zrvTimer().enabled());
    // Program 0 is dark; step it by hand through the logic to light the monitor.
    form.desk().Button14Click();
    form.desk().zrvTimerTimer();
    EXPECT_TRUE(find<LampWidget>("zrvch1")->Lit());
    EXPECT_FALSE(find<LampWidget>("zrvch2")->Lit());
}

TEST_F(FrontPanelTest, BlackOutDarkensTheMonitorAndLightsItsLamp) {
    form.desk().Button14Click();
    for (int i = 0; i < 3; ++i)
        form.desk().zrvTimerTimer(); // output 4
    ASSERT_TRUE(find<LampWidget>("zrvch3")->Lit());
    QTest::mouseClick(find("Button24"), Qt::LeftButton);
    EXPECT_TRUE(find<LampWidget>("LED5")->Lit());
    for (int k = 1; k <= 8; ++k)
        EXPECT_FALSE(find<LampWidget>(("zrvch" + std::to_string(k)).c_str())->Lit());
    EXPECT_EQ(port.values().back(), 0);
}

TEST_F(FrontPanelTest, FlashIsHeldWhileAnyMouseButtonIsDownAndNotByTheKeyboard) {
    QWidget* flash = find("Button25");
    const auto held = [&] {
        const bool lit = find<LampWidget>("LED6")->Lit();
        EXPECT_EQ(lit, form.desk().FlashTimer().enabled());
        return lit;
    };
    struct Event {
        bool press;
        Qt::MouseButton button;
        bool heldAfter;
    };
    // Each sequence leaves every button released again.
    const std::vector<std::vector<Event>> sequences = {
        {{true, Qt::LeftButton, true}, {false, Qt::LeftButton, false}},
        {{true, Qt::RightButton, true}, {false, Qt::RightButton, false}},
        {{true, Qt::MiddleButton, true}, {false, Qt::MiddleButton, false}},
        // The release of one of two held buttons does not end the strobe, whichever came first.
        {{true, Qt::LeftButton, true},
         {true, Qt::RightButton, true},
         {false, Qt::RightButton, true},
         {false, Qt::LeftButton, false}},
        {{true, Qt::LeftButton, true},
         {true, Qt::RightButton, true},
         {false, Qt::LeftButton, true},
         {false, Qt::RightButton, false}},
        {{true, Qt::MiddleButton, true},
         {true, Qt::LeftButton, true},
         {false, Qt::MiddleButton, true},
         {false, Qt::LeftButton, false}},
        // A release without its press (pressed elsewhere) neither ends nor starts anything.
        {{false, Qt::RightButton, false},
         {true, Qt::LeftButton, true},
         {false, Qt::RightButton, true},
         {false, Qt::LeftButton, false}},
    };
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        for (const Event& e : sequences[i]) {
            if (e.press)
                QTest::mousePress(flash, e.button);
            else
                QTest::mouseRelease(flash, e.button);
            EXPECT_EQ(held(), e.heldAfter) << "sequence " << i;
        }
    }
    flash->setFocus();
    QTest::keyClick(flash, Qt::Key_Space);
    QTest::keyClick(flash, Qt::Key_Return);
    EXPECT_FALSE(held());
}

// Keys for what a person hits in a hurry, whichever button has the focus; X holds FLASH
// for as long as the key is down, and a window that loses the keyboard lets it go.
TEST_F(FrontPanelTest, HotkeysPlayTheDeskWhateverHasTheFocus) {
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    find("Button16")->setFocus();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);

    QTest::keyPress(focused, Qt::Key_X);
    EXPECT_TRUE(find<LampWidget>("LED6")->Lit());
    QTest::keyPress(focused, Qt::Key_X, Qt::NoModifier, -1); // held: nothing new
    QTest::keyRelease(focused, Qt::Key_X);
    EXPECT_FALSE(find<LampWidget>("LED6")->Lit());
    QTest::keyClick(focused, Qt::Key_X, Qt::AltModifier); // not ours
    EXPECT_FALSE(find<LampWidget>("LED6")->Lit());

    QTest::keyClick(form.windowHandle(), Qt::Key_B);
    EXPECT_TRUE(QTest::qWaitFor([&] { return find<LampWidget>("LED5")->Lit(); }));
    QTest::keyClick(form.windowHandle(), Qt::Key_N);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.desk().state().programNo == 1; }));
    QTest::keyClick(form.windowHandle(), Qt::Key_F);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !find<LampWidget>("LED5")->Lit(); }));
    EXPECT_EQ(form.desk().state().audioMode, AudioMode::StepChase);

    QTest::keyPress(focused, Qt::Key_X);
    EXPECT_TRUE(find<LampWidget>("LED6")->Lit());
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isActiveWindow(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !find<LampWidget>("LED6")->Lit(); }));
    const auto menu = form.actions();
    EXPECT_EQ(menu.size(), 4) << "the hotkeys are on the context menu";
}

TEST_F(FrontPanelTest, AltDigitClicksTheDigitButton) {
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QWindow* window = form.windowHandle();
    // A mnemonic "animates" the click and delivers it from the event loop.
    QTest::keyClick(window, Qt::Key_7, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.desk().state().speedLevel == 7; }));
    EXPECT_EQ(find<SegmentDisplay>("IAeverLiquidIndicator2")->shownText(), QStringLiteral("7"));
    QTest::mouseClick(find("Button2"), Qt::LeftButton);
    QTest::keyClick(window, Qt::Key_1, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.desk().state().digitPending; }));
    QTest::keyClick(window, Qt::Key_2, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.desk().state().programNo == 12; }));
    EXPECT_EQ(find<SegmentDisplay>("IAeverLiquidIndicator1")->shownText(), QStringLiteral("12"));
}

TEST_F(FrontPanelTest, BeatsReachTheDeskOnlyWithTheRegisteredNumber) {
    form.desk().DefaultHandler(kBeat + 1, 1, 1);
    EXPECT_FALSE(find<LedLabelWidget>("LEDLabel2")->Lit());
    form.desk().DefaultHandler(kBeat, 1, 1);
    EXPECT_TRUE(find<LedLabelWidget>("LEDLabel2")->Lit());
}

// The kernel holds only a few datagrams for the desk's socket; a burst of beats while the
// interface thread is busy must still arrive whole, every beat one step, none merged.
TEST_F(FrontPanelTest, BeatsPostedWhileTheInterfaceIsBlockedAllStepTheChase) {
    constexpr int kBeats = 1000;
    const auto toModeThree = [](Desk& desk) {
        desk.Button14Click(); // program 1
        for (int i = 0; i < 3; ++i)
            desk.Button28Click();
    };
    RecordingPort expectedPort;
    VirtualClock clock;
    Desk reference(expectedPort, clock, clock, kBeat);
    toModeThree(reference);
    const std::size_t before = expectedPort.writes.size();
    for (int i = 0; i < kBeats; ++i)
        reference.DefaultHandler(kBeat, 1, 1);
    EXPECT_TRUE(expectedPort.onlyTo(kLightPort));
    const std::vector<std::uint8_t> all = expectedPort.values();
    const std::vector<std::uint8_t> expected(all.begin() + static_cast<std::ptrdiff_t>(before),
                                             all.end());
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kBeats));

    toModeThree(form.desk());
    EXPECT_TRUE(port.onlyTo(kLightPort));
    port.writes.clear();
    // Posted as the plug-in posts: a fresh lookup, no waiting. Two milliseconds apart, far
    // faster than any music, so the burst outgrows the kernel's queue many times over.
    std::thread player([] {
        for (int i = 0; i < kBeats; ++i) {
            if (const auto desk = FindWindow(TForm1::kCaption))
                PostMessage(*desk, kBeat, 1, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(2)); // the interface thread is busy
    ASSERT_TRUE(port.writes.empty());
    player.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return port.writes.size() >= expected.size(); }, 10'000));
    QTest::qWait(50);
    EXPECT_EQ(port.values(), expected);
}

TEST_F(FrontPanelTest, CloseDarkensThePortAndKeepsTheMonitor) {
    form.show();
    form.desk().Button14Click();
    form.desk().zrvTimerTimer();
    bool closed = false;
    QObject::connect(&form, &TForm1::closed, [&] { closed = true; });
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(closed);
    EXPECT_EQ(port.values().back(), 0);
    EXPECT_TRUE(find<LampWidget>("zrvch1")->Lit());
}

TEST(SegmentDisplayTest, LitSegmentsAreRedUnlitDarkGrey) {
    SegmentDisplay display(1);
    display.resize(35, 49);
    display.setIndicatorstring(QStringLiteral("1")); // segments b and c only
    const QImage image = display.grab().toImage();
    // Segment a (top middle) is unlit, segment b (upper right) is lit.
    const QColor top = image.pixelColor(17, 10);
    const QColor upperRight = image.pixelColor(26, 17);
    EXPECT_EQ(top, QColor(54, 54, 54));
    EXPECT_EQ(upperRight, QColor(255, 0, 0));
}

} // namespace
} // namespace zrv
