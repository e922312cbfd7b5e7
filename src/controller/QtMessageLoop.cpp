#include "QtMessageLoop.h"

#include <QEventLoop>
#include <QTimer>

namespace zrv {

void QtMessageLoop::handlePendingMessages() {
    // Sleep in the event loop rather than spin: wake for events, or after a few ms.
    QEventLoop loop;
    QTimer::singleShot(5, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace zrv
