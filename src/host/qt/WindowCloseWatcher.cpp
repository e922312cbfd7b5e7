#include "WindowCloseWatcher.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace zrv {

WindowCloseWatcher::WindowCloseWatcher(std::function<void()> onLastClosed)
    : onLastClosed_(std::move(onLastClosed)) {}

bool WindowCloseWatcher::eventFilter(QObject* watched, QEvent* event) {
    // A spontaneous hide is the window system minimizing the window, not a close.
    if (event->type() == QEvent::Hide && !event->spontaneous()) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow())
            QTimer::singleShot(0, this, [this] { checkWindows(); });
    }
    return false;
}

void WindowCloseWatcher::checkWindows() {
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            return;
    onLastClosed_();
}

} // namespace zrv
