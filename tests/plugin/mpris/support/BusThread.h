#pragma once

#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <functional>

namespace zrv::test {

// A thread with its own event loop for a bus peer, so that the test's blocking calls
// on the main thread cannot deadlock against the peer's answers.
class BusThread {
public:
    BusThread();
    ~BusThread();
    BusThread(const BusThread&) = delete;
    BusThread& operator=(const BusThread&) = delete;

    // Runs action on the thread and waits for it; objects made there live there.
    void run(const std::function<void()>& action);

    // Stops the thread from handling anything until thaw(): a peer that never answers.
    void freeze();
    void thaw();

private:
    QThread thread_;
    QObject* context_;
    QSemaphore frozen_;
    bool isFrozen_ = false;
};

} // namespace zrv::test
