#include "WindowCloseWatcher.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace zrv {
namespace {

class WindowCloseWatcherTest : public ::testing::Test {
protected:
    void SetUp() override { qApp->installEventFilter(&watcher); }
    void TearDown() override { qApp->removeEventFilter(&watcher); }
    void settle() { QCoreApplication::processEvents(); }

    int lastClosed = 0;
    WindowCloseWatcher watcher{[this] { ++lastClosed; }};
};

TEST_F(WindowCloseWatcherTest, ClosingThePanelEndsEvenWhenItDoesNotQuitOnClose) {
    QWidget panel;
    panel.setAttribute(Qt::WA_QuitOnClose, false);
    panel.show();
    settle();
    panel.close();
    settle();
    EXPECT_EQ(lastClosed, 1);
}

TEST_F(WindowCloseWatcherTest, ABoxClosedOverTheOpenPanelDoesNotEnd) {
    QWidget panel;
    panel.show();
    QWidget box;
    box.show();
    settle();
    box.close();
    settle();
    EXPECT_EQ(lastClosed, 0);
    panel.close();
    settle();
    EXPECT_EQ(lastClosed, 1);
}

TEST_F(WindowCloseWatcherTest, ChildWidgetsHidingDoNotCount) {
    QWidget panel;
    QWidget child(&panel);
    panel.show();
    settle();
    child.hide();
    settle();
    EXPECT_EQ(lastClosed, 0);
}

} // namespace
} // namespace zrv
