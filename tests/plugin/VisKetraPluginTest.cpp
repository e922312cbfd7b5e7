/*
 * Drives a VisKetraPlugin through Config, Init, Render and Quit with a fake desk and a recording
 * player. Input goes in through the panel's controls or the module's spectrum; results are read
 * from the module's timing fields, the detector, the panel's pixels and the two fakes. The
 * threaded test calls Render from a second thread while the test's own thread runs the event loop.
 */
#include "VisKetraPlugin.h"
#include "FakeDesk.h"
#include "RecordingPlayer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

using zrv::VisKetraPlugin;

class VisKetraPluginTest : public testing::Test {
protected:
    VisKetraPluginTest() {
        auto ownedDesk = std::make_unique<FakeDesk>();
        auto ownedPlayer = std::make_unique<RecordingPlayer>();
        // Taken before the moves below, since the unique_ptrs are null afterwards. These pointers
        // only let the tests look in and own nothing.
        desk = ownedDesk.get();
        player = ownedPlayer.get();
        plugin = std::make_unique<VisKetraPlugin>(std::move(ownedDesk), std::move(ownedPlayer));
        std::memset(&module, 0, sizeof module);
    }

    FakeDesk* desk = nullptr;
    RecordingPlayer* player = nullptr;
    std::unique_ptr<VisKetraPlugin> plugin;
    VisModule module;
};

TEST_F(VisKetraPluginTest, ConfigShowsItsMessageInAModalBoxWithAnOkButton) {
    QString text;
    bool modal = false;
    int buttons = 0;
    // Config blocks in the box's own event loop, so the check is queued beforehand and runs inside
    // it. ASSERT leaves just this lambda; the values are copied out and compared once Config
    // returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        modal = box->isModal();
        buttons = static_cast<int>(box->buttons().size());
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        ok->click();
    });
    plugin->Config();
    EXPECT_EQ(text, "This vis serves as a beat-detection for Party-Lighting");
    EXPECT_TRUE(modal);
    EXPECT_EQ(buttons, 1);
    EXPECT_FALSE(plugin->form2().isVisible()); // Config does not start the module
}

TEST_F(VisKetraPluginTest, InitShowsThePanelAndRenderHandsBackTheRefreshPeriod) {
    plugin->Init();
    EXPECT_TRUE(plugin->form2().isVisible());
    auto* upDown3Edit = plugin->form2().findChild<QLineEdit*>("Edit4");
    ASSERT_NE(upDown3Edit, nullptr);
    // 25 at the start plus 35 presses makes 60 ms.
    for (int i = 0; i < 35; ++i)
        QTest::keyClick(upDown3Edit, Qt::Key_Up);
    module.spectrumData[0][2] = 255;
    plugin->Render(module);
    EXPECT_EQ(module.latencyMs, 60);
    EXPECT_EQ(module.delayMs, 60);
    EXPECT_EQ(plugin->logic().detector().beatCount(), 1);
    plugin->Quit();
    EXPECT_FALSE(plugin->form2().isVisible());
}

TEST_F(VisKetraPluginTest, PanelControlsReachTheLogic) {
    plugin->Init();
    auto* bar2 = plugin->form2().findChild<QScrollBar*>("ScrollBar2");
    auto* bar3 = plugin->form2().findChild<QScrollBar*>("ScrollBar3");
    ASSERT_TRUE(bar2 && bar3);
    bar3->setValue(40);
    bar2->setValue(10);
    EXPECT_EQ(plugin->logic().detector().bandLeft(), 10);
    // The right edge is left plus width: 10 + 40 = 50.
    EXPECT_EQ(plugin->logic().detector().bandRight(), 50);

    QTest::keyClick(&plugin->form2(), Qt::Key_Up);
    QTest::keyClick(&plugin->form2(), Qt::Key_Z);
    // One press of Up sends 40058 three times, while Z sends 40044 once.
    EXPECT_EQ(player->sent, (std::vector<std::uint16_t>{40058, 40058, 40058, 40044}));
    plugin->Quit();
}

// A player that calls Render from a thread of its own while the panel's thread
// goes on painting and ticking: the frames must reach the panel's thread whole
// and in order. Run under ThreadSanitizer by the tsan build.
TEST_F(VisKetraPluginTest, RenderFromAnotherThreadIsHandledOnThePanelThread) {
    plugin->Init();
    desk->running = true;
    constexpr int kFrames = 2000;
    std::atomic<bool> done = false;
    std::thread player([this, &done] {
        for (int frame = 0; frame < kFrames; ++frame) {
            // Every fourth frame is full and the others silent. The last, 1999, leaves remainder
            // 3, so it is silent but for bin 100.
            std::memset(module.spectrumData[0], frame % 4 == 0 ? 255 : 0, VIS_SPECTRUM_BINS);
            if (frame == kFrames - 1)
                module.spectrumData[0][100] = 200;
            plugin->Render(module);
        }
        done = true;
    });
    // The frames are handled on this thread, so it has to keep running events while the other one
    // renders.
    while (!done)
        QCoreApplication::processEvents();
    player.join();
    // Delivers what was still queued when the loop saw done.
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(module.latencyMs, 25);
    EXPECT_EQ(module.delayMs, 25);
    // The last frame is the one on show: bin 100's bar, and nothing in the band.
    const QImage shown = plugin->form2().findChild<QWidget*>("graph")->grab().toImage();
    EXPECT_EQ(shown.pixelColor(100, 34), QColor(0, 128, 0));
    EXPECT_EQ(shown.pixelColor(100, 33), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(3, 130), QColor(Qt::black));
    const int beats = plugin->logic().detector().beatCount();
    // The number of beats depends on timing, as the detector is deaf for a while after a beat, so
    // the test asks for at least one and for the same number at the desk.
    EXPECT_GE(beats, 1);
    EXPECT_EQ(desk->beatsReceived, beats);
    plugin->Quit();
}

} // namespace
