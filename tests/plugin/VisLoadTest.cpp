// A small host: loads the built vis_ketra.so and walks the contract with chosen spectra.
#include "VisLibrary.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "RuntimeDir.h"

#include <LinkNames.h>
#include <RegisterWindowMessage.h>
#include <WindowEndpoint.h>
#include <WindowMessage.h>

#include <cstring>
#include <optional>
#include <vector>

namespace {

// The module struct gives no way to the panel, so it is found by name among the application's
// windows. Null means that no such panel exists.
QWidget* findPanel() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "form2")
            return widget;
    return nullptr;
}

class VisLoadTest : public testing::Test {
protected:
    // Each ASSERT guards a pointer that a later step uses; if one fails, gtest skips the test
    // body.
    void SetUp() override {
        ASSERT_TRUE(library->loaded()) << library->error();
        VisGetHeaderFn getHeader = library->getHeader();
        ASSERT_NE(getHeader, nullptr);
        header = getHeader();
        ASSERT_NE(header, nullptr);
        module = header->getModule(0);
        ASSERT_NE(module, nullptr);
        panel = findPanel();
        ASSERT_NE(panel, nullptr);
    }

    // grab() paints the widget into a picture, so the pixels do not depend on what the screen
    // shows.
    QColor graphPixel(int x, int y) const {
        return panel->findChild<QWidget*>("graph")->grab().toImage().pixelColor(x, y);
    }
    // Clears all the spectrum data, then sets the given bins in channel 0 alone. Bins are not
    // range-checked, and a level must lie in 0 to 255 or the cast wraps it.
    void render(std::initializer_list<std::pair<int, int>> bins) {
        std::memset(module->spectrumData, 0, sizeof module->spectrumData);
        for (const auto& [bin, level] : bins)
            module->spectrumData[0][bin] = static_cast<unsigned char>(level);
        EXPECT_EQ(module->Render(module), 0);
    }

    // Optional, so that a test can unload the library before its end. The pointers below reach
    // into the library or its panel and must not be used after that.
    std::optional<VisLibrary> library{VIS_KETRA_PATH};
    VisHeader* header = nullptr;
    VisModule* module = nullptr;
    QWidget* panel = nullptr;
};

TEST_F(VisLoadTest, HeaderAndModuleCarryTheirValues) {
    EXPECT_EQ(header->version, 0x101);
    EXPECT_STREQ(header->description, "Beat-Detect-Vis");
    // Asking again must give the same header and module, not fresh copies.
    EXPECT_EQ(library->getHeader()(), header);
    EXPECT_EQ(header->getModule(0), module);
    EXPECT_EQ(header->getModule(1), nullptr);
    EXPECT_EQ(header->getModule(-1), nullptr);

    EXPECT_STREQ(module->description, "Beat-Spectrum");
    EXPECT_EQ(module->latencyMs, 25);
    EXPECT_EQ(module->delayMs, 25);
    EXPECT_EQ(module->spectrumNch, 1);
    EXPECT_EQ(module->waveformNch, 0);
    EXPECT_EQ(module->userData, nullptr);
    EXPECT_NE(module->Config, nullptr);
    EXPECT_NE(module->Init, nullptr);
    EXPECT_NE(module->Render, nullptr);
    EXPECT_NE(module->Quit, nullptr);
}

TEST_F(VisLoadTest, PanelExistsHiddenFromLoadAndGoesAtUnload) {
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), "Beat Detection");
    // The panel pointer dangles from here on, so the test asks the application for its windows
    // instead.
    library.reset();
    EXPECT_EQ(findPanel(), nullptr);
}

TEST_F(VisLoadTest, FramesAreDrawnCheckedAndPaced) {
    // The host fills the player's fields; the plug-in must not care.
    module->sampleRate = 44100;
    module->channelCount = 2;
    ASSERT_EQ(module->Init(module), 0);
    EXPECT_TRUE(panel->isVisible());

    // Bin n is drawn in column n, two levels to a row: 200 tops out at y = 34 and 80 at y = 94,
    // 120 levels and 60 rows apart.
    render({{3, 200}, {150, 80}});
    EXPECT_EQ(graphPixel(3, 34), QColor(0, 128, 0));
    EXPECT_EQ(graphPixel(3, 33), QColor(Qt::black));
    // The bar covers this row too, so cyan here shows that the threshold is drawn over the bars.
    EXPECT_EQ(graphPixel(3, 68), QColor(0, 255, 255)); // threshold 125 lies at y = 68
    EXPECT_EQ(graphPixel(150, 94), QColor(0, 128, 0));
    EXPECT_EQ(graphPixel(150, 93), QColor(Qt::black));
    // Red marks the band's right edge, which stands at 5 from the start.
    EXPECT_EQ(graphPixel(5, 100), QColor(255, 0, 0));
    EXPECT_EQ(module->latencyMs, 25);

    // UpDown3 to 60: the next frame hands back 60 for both.
    auto* edit4 = panel->findChild<QLineEdit*>("Edit4");
    ASSERT_NE(edit4, nullptr);
    for (int i = 0; i < 35; ++i)
        QTest::keyClick(edit4, Qt::Key_Up);
    render({});
    EXPECT_EQ(module->latencyMs, 60);
    EXPECT_EQ(module->delayMs, 60);

    module->Quit(module);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(VisLoadTest, SecondInitPutsTheRightEdgeBackToFive) {
    ASSERT_EQ(module->Init(module), 0);
    auto* bar2 = panel->findChild<QScrollBar*>("ScrollBar2");
    ASSERT_NE(bar2, nullptr);
    bar2->setValue(100);
    render({});
    // The width is still 5, so the edges stand at 100 and 100 + 5 = 105.
    EXPECT_EQ(graphPixel(100, 50), QColor(255, 0, 0));
    EXPECT_EQ(graphPixel(105, 50), QColor(255, 0, 0));
    module->Quit(module);

    ASSERT_EQ(module->Init(module), 0);
    render({});
    // The left edge keeps its 100 while the right one is back at 5, so the right edge now lies
    // left of the left one and column 105 is black.
    EXPECT_EQ(graphPixel(100, 50), QColor(255, 0, 0));
    EXPECT_EQ(graphPixel(5, 50), QColor(255, 0, 0));
    EXPECT_EQ(graphPixel(105, 50), QColor(Qt::black));
    module->Quit(module);
}

TEST_F(VisLoadTest, ABeatReachesTheDeskWindowOnceAndLightsTheLamp) {
    zrv::test::RuntimeDir runtime;
    // Opened before the first frame, so that the beat has somewhere to arrive.
    zrv::WindowEndpoint desk(zrv::kControllerWindowTitle, [](const std::string&) {});
    ASSERT_TRUE(desk.receiving());
    QWidget* led = panel->findChild<QWidget*>("LED1");
    ASSERT_NE(led, nullptr);
    const QImage dark = led->grab().toImage();

    ASSERT_EQ(module->Init(module), 0);
    // 126 is just above the threshold of 125, and bin 4 lies in the band from 0 to 5.
    render({{4, 126}});
    render({{4, 255}}); // deaf for 100 ms after the beat
    std::vector<zrv::WindowMessage> received;
    desk.readPending([&](const zrv::WindowMessage& message) { received.push_back(message); });
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0],
              (zrv::WindowMessage{zrv::RegisterWindowMessage("Velmor Lighting"), 1, 1}));
    EXPECT_NE(led->grab().toImage(), dark);
    module->Quit(module);
}

} // namespace
