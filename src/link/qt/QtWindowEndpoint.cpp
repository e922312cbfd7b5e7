#include "QtWindowEndpoint.h"

#include <ShortSlice.h>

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
    // Messages still waiting are dropped with this object.
}

void QtWindowEndpoint::startDraining() {
    if (!endpoint_.receiving())
        return;
    stop_ = UniqueFd(::eventfd(0, EFD_CLOEXEC));
    ready_ = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    assert(stop_.valid() && ready_.valid());
    readyNotifier_.emplace(ready_.get(), QSocketNotifier::Read, this);
    QObject::connect(&*readyNotifier_, &QSocketNotifier::activated, this,
                     [this] { deliverWaiting(); });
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
        endpoint_.readPending([this](const WindowMessage& message) { handOver(message); },
                              [this](const ControlMessage& message) { handOver(message); });
    }
}

void QtWindowEndpoint::handOver(Arrived message) {
    {
        const std::lock_guard lock(waitingMutex_);
        waiting_.push_back(std::move(message));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(ready_.get(), &one, sizeof one);
    assert(written == sizeof one);
}

void QtWindowEndpoint::deliverWaiting() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(ready_.get(), &count, sizeof count);
    assert(read == sizeof count || (read < 0 && errno == EAGAIN));
    // One at a time off the shared queue: a handler that runs a nested event loop then
    // still sees the rest in order.
    while (auto arrived = takeWaiting()) {
        if (const auto* message = std::get_if<WindowMessage>(&*arrived))
            onMessage_(message->message, message->wParam, message->lParam);
        else if (onControl_)
            onControl_(std::get<ControlMessage>(*arrived));
    }
}

std::optional<QtWindowEndpoint::Arrived> QtWindowEndpoint::takeWaiting() {
    const std::lock_guard lock(waitingMutex_);
    if (waiting_.empty())
        return std::nullopt;
    Arrived message = std::move(waiting_.front());
    waiting_.pop_front();
    return message;
}

} // namespace zrv
