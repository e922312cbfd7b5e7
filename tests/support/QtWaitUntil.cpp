#include "QtWaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace zrv::test {

bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const QDeadlineTimer giveUp(timeout);
    // Wakes the event loop now and then to look at done() again, when no event comes.
    QTimer poll;
    poll.start(10);
    while (!done()) {
        if (giveUp.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace zrv::test
