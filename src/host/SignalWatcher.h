#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace zrv {

// Turns SIGINT, SIGTERM and SIGHUP into a call on the Qt event loop, so the program ends
// in order instead of dying inside whatever it was doing. The signals must have been
// blocked with blockTerminationSignals() before any thread was started.
class SignalWatcher {
public:
    static void blockTerminationSignals();

    explicit SignalWatcher(std::function<void(int signal)> onSignal);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

private:
    void readSignals();

    int fd_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(int)> onSignal_;
};

} // namespace zrv
