/*
 * Builds the Beat Detection panel and checks it from the outside: its look and layout, what
 * clicks, keys and scroll moves do to its displays and signals, and what it shows when handed a
 * frame, a lamp state or a tempo. Controls are reached by object name and type, so those names are
 * part of what is tested. The fixture gives each test a panel of its own, so no spinner or scroll
 * position carries over.
 */
#include "Tform2.h"
#include "PanelFont.h"
#include "Raster.h"
#include "SpectrumPicture.h"
#include "UpDown.h"

#include <QAbstractSlider>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

using zrv::Tform2;
using zrv::UpDown;

class Tform2Test : public testing::Test {
protected:
    // Finds a child by object name and type together. The check is EXPECT because ASSERT needs a
    // function that returns void, so a caller that must stop on null has to test the pointer
    // itself.
    template <typename T = QWidget> T* control(const char* name) {
        auto* widget = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // A widget needs a QApplication that already exists, so one must be made before a test of this
    // fixture runs.
    Tform2 form;
};

TEST_F(Tform2Test, WindowIsAFixedBlackToolWindowNamedForItsJob) {
    EXPECT_EQ(form.objectName(), "form2");
    EXPECT_EQ(form.windowTitle(), "Beat Detection");
    // The mask is needed because Qt::Tool shares bits with other window types; a plain bit test
    // would pass for those too.
    EXPECT_EQ(form.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(form.size(), QSize(276, 204));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_FALSE(form.isVisible());
    // With this attribute set, closing the panel as the last window could end the host's
    // application.
    EXPECT_FALSE(form.testAttribute(Qt::WA_QuitOnClose));
}

// One expected control: geometry is x, y, width and height within the parent, and an empty hint
// demands that there be no tooltip. The name also becomes the test's suffix, so it must be unique
// and made of letters and digits.
struct ControlCase {
    const char* name;
    QRect geometry;
    const char* hint;
};

class Tform2LayoutTest : public Tform2Test, public testing::WithParamInterface<ControlCase> {};

TEST_P(Tform2LayoutTest, EveryControlStandsAtItsPlaceWithItsHint) {
    const ControlCase& c = GetParam();
    QWidget* widget = control(c.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
    EXPECT_EQ(widget->toolTip(), QString::fromLatin1(c.hint)) << c.name;
}

// Neighbours share edges: Edit2 starts at x = 216 and is 33 wide, so UpDown1 begins at 249. Moving
// one means moving the other.
INSTANTIATE_TEST_SUITE_P(
    Controls, Tform2LayoutTest,
    testing::Values(
        ControlCase{"Bevel1", {3, 4, 210, 142}, ""}, ControlCase{"Bevel2", {3, 144, 210, 57}, ""},
        ControlCase{"Bevel3", {213, 4, 60, 141}, ""}, ControlCase{"Bevel4", {213, 144, 60, 57}, ""},
        ControlCase{"graph", {5, 8, 205, 135}, "WinAmp Spectrum"},
        ControlCase{"ScrollBar2", {8, 152, 201, 17}, "left Position"},
        ControlCase{"ScrollBar3", {8, 176, 201, 17}, "Width"},
        ControlCase{"Edit1", {216, 8, 33, 24}, ""}, ControlCase{"LED1", {253, 13, 12, 13}, ""},
        ControlCase{"Edit2", {216, 40, 33, 24}, "desired BPM"},
        ControlCase{"UpDown1", {249, 40, 17, 24}, ""},
        ControlCase{"Edit3", {216, 72, 33, 24}, "Resolution"},
        ControlCase{"UpDown2", {249, 72, 16, 24}, ""},
        ControlCase{"Edit4", {216, 104, 33, 24}, "Spectrum Refresh [ms]"},
        ControlCase{"UpDown3", {249, 104, 16, 24}, ""},
        ControlCase{"Image1", {218, 148, 50, 50}, ""}),
    [](const testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

TEST_F(Tform2Test, EditsAreNavyReadOnlyThreeCharacterDisplays) {
    const std::array<std::pair<const char*, const char*>, 4> edits{
        {{"Edit1", "000"}, {"Edit2", "60"}, {"Edit3", "1"}, {"Edit4", "25"}}};
    for (const auto& [name, text] : edits) {
        auto* edit = control<QLineEdit>(name);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), text) << name;
        EXPECT_TRUE(edit->isReadOnly()) << name;
        EXPECT_EQ(edit->maxLength(), 3) << name;
        EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0, 0, 128)) << name;
        EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::white)) << name;
        EXPECT_EQ(edit->font().pixelSize(), 13) << name;
    }
}

// UpDown1 moves by 60: one click takes 60 to 120 and five more reach 420, so the rest of the ten
// press against the upper end.
TEST_F(Tform2Test, SpinnersStepWithinTheirRangesAndWriteTheirEdit) {
    auto* upDown1 = control<UpDown>("UpDown1");
    auto* edit2 = control<QLineEdit>("Edit2");
    ASSERT_TRUE(upDown1 && edit2);
    // The spinner is 24 pixels high: y = 4 hits the upper half, which steps up, and y = 20 the
    // lower, which steps down.
    QTest::mouseClick(upDown1, Qt::LeftButton, {}, QPoint(8, 4));
    EXPECT_EQ(edit2->text(), "120");
    EXPECT_EQ(form.desiredTempoBpm(), 120);
    for (int i = 0; i < 10; ++i)
        QTest::mouseClick(upDown1, Qt::LeftButton, {}, QPoint(8, 4));
    EXPECT_EQ(edit2->text(), "420"); // stops, no wrap-around
    QTest::mouseClick(upDown1, Qt::LeftButton, {}, QPoint(8, 20));
    EXPECT_EQ(edit2->text(), "360");

    auto* upDown3 = control<UpDown>("UpDown3");
    ASSERT_NE(upDown3, nullptr);
    QTest::mouseClick(upDown3, Qt::LeftButton, {}, QPoint(8, 20));
    EXPECT_EQ(form.refreshPeriodMs(), 25); // already at the bottom
    // One below the top, so the first step reaches 100 and the second must change nothing.
    upDown3->setPosition(99);
    upDown3->stepUp();
    upDown3->stepUp();
    EXPECT_EQ(form.refreshPeriodMs(), 100);
    EXPECT_EQ(control<QLineEdit>("Edit4")->text(), "100");
}

// The edit is read-only, yet Up and Down typed in it work the spinner. From 1, four presses reach
// 5 and the other two have no effect.
TEST_F(Tform2Test, ArrowKeysInAnEditMoveItsSpinner) {
    auto* edit3 = control<QLineEdit>("Edit3");
    ASSERT_NE(edit3, nullptr);
    QSignalSpy keys(&form, &Tform2::FormKeyDown);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(edit3, Qt::Key_Up);
    EXPECT_EQ(edit3->text(), "5");
    EXPECT_EQ(form.regulationStep(), 5);
    QTest::keyClick(edit3, Qt::Key_Down);
    EXPECT_EQ(form.regulationStep(), 4);
    // The spinner took the keys; they are no player commands.
    EXPECT_EQ(keys.count(), 0);
}

TEST_F(Tform2Test, ScrollBarsCallTheirChangeHandlersOnEveryMove) {
    auto* bar2 = control<QScrollBar>("ScrollBar2");
    auto* bar3 = control<QScrollBar>("ScrollBar3");
    ASSERT_TRUE(bar2 && bar3);
    EXPECT_EQ(bar2->minimum(), 0);
    EXPECT_EQ(bar2->maximum(), 200);
    EXPECT_EQ(bar2->value(), 0);
    EXPECT_EQ(bar3->minimum(), 5);
    EXPECT_EQ(bar3->maximum(), 200);
    EXPECT_EQ(bar3->value(), 5);

    QSignalSpy left(&form, &Tform2::ScrollBar2Change);
    QSignalSpy width(&form, &Tform2::ScrollBar3Change);
    // The page step is 1, so this takes the bar from 5 to 6.
    bar3->triggerAction(QAbstractSlider::SliderPageStepAdd); // a click on the track
    ASSERT_EQ(width.count(), 1);
    EXPECT_EQ(width.at(0).at(0).toInt(), 6);
    bar2->triggerAction(QAbstractSlider::SliderSingleStepAdd); // a click on an arrow
    bar2->setValue(150);
    ASSERT_EQ(left.count(), 2);
    EXPECT_EQ(left.at(0).at(0).toInt(), 1);
    EXPECT_EQ(left.at(1).at(0).toInt(), 150);
    // The second argument is ScrollBar3's position, still 6 from the page step above.
    EXPECT_EQ(left.at(1).at(1).toInt(), 6);
}

// Keyboard focus on a bar: Right and Down move it by +1, Left and Up by -1.
TEST_F(Tform2Test, ScrollBarArrowKeysRunAsOnAPlatformScrollBar) {
    auto* bar2 = control<QScrollBar>("ScrollBar2");
    ASSERT_NE(bar2, nullptr);
    // Set before the spy is made, so that this jump is not among the four moves counted.
    bar2->setValue(100);
    QSignalSpy left(&form, &Tform2::ScrollBar2Change);
    // Each value follows from the one before, starting at 100, so the order of the keys matters.
    const std::array<std::pair<Qt::Key, int>, 4> keys{
        {{Qt::Key_Right, 101}, {Qt::Key_Down, 102}, {Qt::Key_Left, 101}, {Qt::Key_Up, 100}}};
    for (const auto& [key, position] : keys) {
        QTest::keyClick(bar2, key);
        EXPECT_EQ(bar2->value(), position) << QKeySequence(key).toString().toStdString();
    }
    ASSERT_EQ(left.count(), 4);
    EXPECT_EQ(left.at(0).at(0).toInt(), 101);
}

// The plug-in's panel and the desk's front panel share one font rule.
TEST_F(Tform2Test, WindowAndEditsUseThePanelFont) {
    EXPECT_EQ(form.font(), zrv::panelFont(11));
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4"})
        EXPECT_EQ(control(name)->font(), zrv::panelFont(13)) << name;
    const QFont font = zrv::panelFont(11);
    ASSERT_FALSE(font.families().isEmpty());
    EXPECT_EQ(font.families().first(), "MS Sans Serif");
    // QFontInfo names the font really used, not the one asked for. Without MS Sans Serif, the
    // substitute need only be an installed family.
    const QString shown = QFontInfo(font).family();
    if (QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif")))
        EXPECT_EQ(shown, "MS Sans Serif");
    else
        EXPECT_TRUE(QFontDatabase::hasFamily(shown)) << shown.toStdString();
}

TEST_F(Tform2Test, TabOrderFollowsTheDesign) {
    // Nine names make eight pairs; the step from UpDown3 back to the start is not checked. Edit4
    // comes before UpDown2, unlike their places on the panel.
    const std::array<const char*, 9> order{"ScrollBar2", "ScrollBar3", "Edit2",
                                           "UpDown1",    "Edit1",      "Edit3",
                                           "Edit4",      "UpDown2",    "UpDown3"};
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = control(order[i])->nextInFocusChain();
        // The focus chain also links widgets that Tab does not stop at, so those are passed over.
        while (!(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next->objectName(), order[i + 1]) << "after " << order[i];
    }
}

TEST_F(Tform2Test, GraphShowsTheTopRowsOfTheFrameExactly) {
    std::array<std::uint8_t, VIS_SPECTRUM_BINS> spectrum{};
    // The cast keeps eight bits, so bin 36 gives 252 and bin 37 gives 3: a saw-tooth with many
    // different heights.
    for (std::size_t bin = 0; bin < spectrum.size(); ++bin)
        spectrum[bin] = static_cast<std::uint8_t>(bin * 7);
    // The raster has 145 rows and the graph 135, so the bottom ten stay out of sight.
    zrv::Raster picture(205, 145);
    zrv::SpectrumPicture::compose(picture, spectrum, 60, 17, 90);
    form.showFrame(picture);

    QWidget* graph = control("graph");
    ASSERT_NE(graph, nullptr);
    const QImage shown = graph->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(205, 135));
    // Counted rather than checked one by one: with 205 by 135 = 27675 pixels, a shifted picture
    // would flood the log.
    int mismatches = 0;
    for (int y = 0; y < 135; ++y) {
        for (int x = 0; x < 205; ++x) {
            const zrv::Rgb p = picture.pixel(x, y);
            if (shown.pixelColor(x, y) != QColor(p.red, p.green, p.blue))
                ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// keyClick with a modifier also presses the modifier key itself, so seven presses reach the form
// and only four signals may come out.
TEST_F(Tform2Test, KeysOnTheFormBecomeKeyCodesWhateverTheModifiers) {
    QSignalSpy keys(&form, &Tform2::FormKeyDown);
    QTest::keyClick(&form, Qt::Key_B);
    QTest::keyClick(&form, Qt::Key_B, Qt::ShiftModifier);
    QTest::keyClick(&form, Qt::Key_Left);
    QTest::keyClick(&form, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(&form, Qt::Key_F5);
    // The modifier keys and F5 have no code the commands know.
    ASSERT_EQ(keys.count(), 4);
    // Shift+B gives the same 'B' as B alone; Left comes out as 0x25 and Down, with Control held,
    // as 0x28.
    const std::array<int, 4> expected{'B', 'B', 0x25, 0x28};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(keys.at(i).at(0).value<std::uint16_t>(), expected[static_cast<std::size_t>(i)]);
}

TEST_F(Tform2Test, LampAndTempoDisplayShowWhatTheyAreTold) {
    auto* led = control("LED1");
    ASSERT_NE(led, nullptr);
    // The reference picture: the lit lamp must differ from it, and switching off must bring back
    // the very same pixels.
    const QImage dark = led->grab().toImage();
    form.setBeatLampLit(true);
    const QImage lit = led->grab().toImage();
    EXPECT_NE(dark, lit);
    EXPECT_GT(qRed(lit.pixel(6, 7)), 200);
    form.setBeatLampLit(false);
    EXPECT_EQ(led->grab().toImage(), dark);

    form.showMeasuredTempo("180");
    EXPECT_EQ(control<QLineEdit>("Edit1")->text(), "180");
}

TEST_F(Tform2Test, ImageShowsALogo) {
    auto* image = control<QLabel>("Image1");
    ASSERT_NE(image, nullptr);
    const QImage logo = image->pixmap().toImage();
    ASSERT_EQ(logo.size(), QSize(50, 50));
    // Not a blank square: the logo has a red lamp and green bars on black.
    EXPECT_GT(qRed(logo.pixel(25, 17)), 200);
    EXPECT_EQ(logo.pixelColor(0, 0), QColor(Qt::black));
}

} // namespace
