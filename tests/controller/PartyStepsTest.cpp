// The "At a party" steps of the README, done on the real window while the music's beats
// keep arriving over the beat link: afterwards every beat must move the chase one step.
#include "DeskApplication.h"
#include "LampWidget.h"
#include "LedLabelWidget.h"
#include "LinkNames.h"
#include "RecordingPort.h"
#include "RegisterWindowMessage.h"
#include "SegmentDisplay.h"
#include "TForm1.h"
#include "WindowMessaging.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zrv {
namespace {

class PartyStepsTest : public ::testing::Test {
protected:
    template <typename T = QWidget> T* find(const char* name) {
        auto* widget = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void click(const char* button) { QTest::mouseClick(find(button), Qt::LeftButton); }
    bool lit(const char* lamp) { return find<LampWidget>(lamp)->Lit(); }
    QString shown(const char* display) {
        return find<SegmentDisplay>(display)->shownText().trimmed();
    }

    // One beat as the plug-in sends it; handled once the AUDIO lamp has toggled.
    void beat() {
        const bool audioLamp = find<LedLabelWidget>("LEDLabel2")->Lit();
        const auto desk = FindWindow(kControllerWindowTitle);
        ASSERT_TRUE(desk);
        PostMessage(*desk, RegisterWindowMessage(kBeatMessageName), 1, 1);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return find<LedLabelWidget>("LEDLabel2")->Lit() != audioLamp; }));
    }
    void beats(int count) {
        for (int i = 0; i < count; ++i)
            beat();
    }

    void selectAudioMode3(int beatsInMode1, int beatsInMode2) {
        click("Button28");
        beats(beatsInMode1);
        click("Button28");
        beats(beatsInMode2);
        click("Button28");
        ASSERT_EQ(shown("IAeverLiquidIndicator5"), QStringLiteral("3"));
    }
    void putOutFlippedLamps() {
        if (lit("LED3"))
            click("Button20");
        if (lit("LED4"))
            click("Button23");
        ASSERT_EQ(shown("IAeverLiquidIndicator5"), QStringLiteral("3"));
    }
    // Every beat moves one light one channel up, and nothing else writes.
    void expectOneStepPerBeat() {
        port.writes.clear();
        beats(16);
        const std::vector<std::uint8_t> values = port.values();
        ASSERT_EQ(values.size(), 16u) << "one step per beat";
        for (std::size_t i = 0; i < values.size(); ++i) {
            const unsigned value = values[i];
            EXPECT_EQ(value & (value - 1), 0u) << "one light at a time, not " << value;
            if (i > 0) {
                const unsigned previous = values[i - 1];
                EXPECT_EQ(value, previous == 128 ? 1u : previous << 1) << "chasing upwards";
            }
        }
    }

    test::RecordingPort port;
    std::unique_ptr<DeskApplication> application;
    std::unique_ptr<TForm1> form;
};

TEST_F(PartyStepsTest, FollowedLiterallyTheLightsChaseOnTheBeats) {
    // How many beats the music happens to bring while the user passes audio modes 1 and 2:
    // an odd number leaves the inversion or the direction flipped.
    struct Case {
        int inMode1, inMode2;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{3, 1}}) {
        SCOPED_TRACE(testing::Message()
                     << c.inMode1 << " beats in mode 1, " << c.inMode2 << " in mode 2");
        form.reset(); // one desk at a time holds the beat endpoint
        application.reset();
        application =
            std::make_unique<DeskApplication>(port, RegisterWindowMessage(kBeatMessageName));
        form = std::make_unique<TForm1>(application->control());
        ASSERT_EQ(shown("IAeverLiquidIndicator5"), QStringLiteral("0"));
        beats(2);

        // 2. Press 5, then N once: program 1, one light running up the eight channels.
        click("Button8");
        ASSERT_EQ(shown("IAeverLiquidIndicator2"), QStringLiteral("5"));
        click("Button14");
        ASSERT_EQ(shown("IAeverLiquidIndicator1"), QStringLiteral("1"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return port.values().size() >= 2; }));
        // 3. Press AUDIO + three times: audio mode 3.
        selectAudioMode3(c.inMode1, c.inMode2);
        // 4. A lamp lit beside MAN INVERS or MAN DIRECTION: press the button beside it.
        putOutFlippedLamps();
        expectOneStepPerBeat();

        // 5. A speed key ends audio mode 3; three presses and step 4 bring the beats back,
        // and on the way the first beat in mode 1 lights MAN INVERS.
        click("Button16");
        ASSERT_EQ(shown("IAeverLiquidIndicator5"), QStringLiteral("0"));
        const bool invertedBefore = lit("LED3");
        click("Button28");
        beat();
        EXPECT_NE(lit("LED3"), invertedBefore);
        click("Button28");
        click("Button28");
        ASSERT_EQ(shown("IAeverLiquidIndicator5"), QStringLiteral("3"));
        putOutFlippedLamps();
        expectOneStepPerBeat();
    }
}

} // namespace
} // namespace zrv
