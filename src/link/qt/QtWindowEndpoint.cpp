#include "QtWindowEndpoint.h"

#include "ShortSlice.h"

#include <QMetaObject>

#include <array>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace zrv {

QtWindowEndpoint::QtWindowEndpoint(std::string_view title, ReportSink report,
                                   MessageHandler onMessage, QObject* parent)
    : QObject(parent), endpoint_(title, std::move(report)), onMessage_(std::move(onMessage)) {
    startDraining();
}

QtWindowEndpoint::QtWindowEndpoint(std::string_view title, ReportSink report,
                                   const EndpointLocation& location, MessageHandler onMessage,
                                   QObject* parent)
    : QObject(parent), endpoint_(title, std::move(report), location),
      onMessage_(std::move(onMessage)) {
    startDraining();
}

QtWindowEndpoint::~QtWindowEndpoint() {
    if (!drainer_.joinable())
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stop_.get(), &one, sizeof one);
    assert(written == sizeof one);
    drainer_.join();
    // Messages still queued for this object are dropped with it.
}

void QtWindowEndpoint::startDraining() {
    if (!endpoint_.receiving())
        return;
    stop_ = UniqueFd(::eventfd(0, EFD_CLOEXEC));
    assert(stop_.valid());
    drainer_ = std::thread([this] { drain(); });
}

void QtWindowEndpoint::drain() {
    // The kernel keeps only a handful of datagrams per socket (net.unix.max_dgram_qlen) and
    // the senders never wait, so the socket is emptied here at once, whatever the owner's
    // thread is doing, into that thread's unbounded event queue.
    // Woken by a datagram, it must run at once even with both cores busy.
    requestShortSlice();
    std::array<pollfd, 2> watched{pollfd{endpoint_.fd(), POLLIN, 0},
                                  pollfd{stop_.get(), POLLIN, 0}};
    for (;;) {
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            assert(errno == EINTR);
            continue;
        }
        if (watched[1].revents != 0)
            return;
        endpoint_.readPending([this](const WindowMessage& message) {
            QMetaObject::invokeMethod(
                this,
                [this, message] { onMessage_(message.message, message.wParam, message.lParam); },
                Qt::QueuedConnection);
        });
    }
}

} // namespace zrv
