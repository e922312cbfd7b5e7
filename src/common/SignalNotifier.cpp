#include "SignalNotifier.h"

#include <QSocketNotifier>

#include <array>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zrv {

namespace {

constexpr std::array kSignals = {SIGINT, SIGTERM, SIGHUP};

// The one thing a signal handler may reach: the write end of the self-pipe.
volatile std::sig_atomic_t gWriteFd = -1;

void onSignal(int signal) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (gWriteFd >= 0) [[maybe_unused]]
        auto n = ::write(gWriteFd, &byte, 1);
    errno = savedErrno;
}

} // namespace

SignalNotifier::SignalNotifier(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    assert(gWriteFd < 0 && "one SignalNotifier per process");
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // without the pipe the default actions stay, which still end the program
    readFd_ = fds[0];
    writeFd_ = fds[1];
    gWriteFd = writeFd_;
    notifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drain(); });
    struct sigaction action {};
    action.sa_handler = &zrv::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

SignalNotifier::~SignalNotifier() {
    if (writeFd_ < 0)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
    gWriteFd = -1;
    notifier_.reset();
    ::close(readFd_);
    ::close(writeFd_);
}

void SignalNotifier::drain() {
    unsigned char byte = 0;
    while (::read(readFd_, &byte, 1) == 1)
        onSignal_(byte);
}

} // namespace zrv
