#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace zrv {

// Turns SIGINT, SIGTERM and SIGHUP into a call on the GUI thread, so that they end
// the program through the same orderly close as the close box. One per process.
class SignalNotifier : public QObject {
    Q_OBJECT
public:
    explicit SignalNotifier(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~SignalNotifier() override;
    SignalNotifier(const SignalNotifier&) = delete;
    SignalNotifier& operator=(const SignalNotifier&) = delete;

private:
    void drain();

    std::function<void(int)> onSignal_;
    int readFd_ = -1;
    int writeFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace zrv
