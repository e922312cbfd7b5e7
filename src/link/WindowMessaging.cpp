#include "WindowMessaging.h"

#include "UnixAddress.h"
#include "WindowMessage.h"

#include <MonotonicTime.h>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace zrv {

namespace {

ssize_t sendOnce(const Window& window, std::span<const std::byte> wire) {
    ssize_t sent;
    do {
        sent = ::send(window.socket(), wire.data(), wire.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

} // namespace

std::optional<Window> FindWindow(std::string_view title) {
    return FindWindow(title, EndpointLocation::fromEnvironment());
}

std::optional<Window> FindWindow(std::string_view title, const EndpointLocation& location) {
    const auto path = location.socketPath(title);
    if (!path || location.prepare(false)) {
        return std::nullopt;
    }
    const auto address = UnixAddress::fromPath(*path);
    if (!address) {
        return std::nullopt;
    }
    UniqueFd socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket) {
        return std::nullopt;
    }
    // connect() on a datagram socket fails with ECONNREFUSED when nothing is bound there.
    if (::connect(socket.get(), address->get(), address->size()) != 0) {
        return std::nullopt;
    }
    return Window(std::move(socket));
}

Posted TryPostMessage(const Window& window, std::uint32_t message, std::uint32_t wParam,
                      std::uint32_t lParam, std::chrono::milliseconds waitForRoom) {
    return TryPostDatagram(window, WindowMessage{message, wParam, lParam}.toWire(), waitForRoom);
}

void PostMessage(const Window& window, std::uint32_t message, std::uint32_t wParam,
                 std::uint32_t lParam) {
    (void)TryPostMessage(window, message, wParam, lParam);
}

bool PostMessageWaiting(const Window& window, std::uint32_t message, std::uint32_t wParam,
                        std::uint32_t lParam, std::chrono::milliseconds timeout) {
    return TryPostMessage(window, message, wParam, lParam, timeout) == Posted::Taken;
}

bool PostDatagram(const Window& window, std::span<const std::byte> bytes) {
    return TryPostDatagram(window, bytes) == Posted::Taken;
}

bool PostDatagramWaiting(const Window& window, std::span<const std::byte> wire,
                         std::chrono::milliseconds timeout) {
    return TryPostDatagram(window, wire, timeout) == Posted::Taken;
}

Posted TryPostDatagram(const Window& window, std::span<const std::byte> wire,
                       std::chrono::milliseconds waitForRoom) {
    const MonoTime deadline = monotonicNow() + waitForRoom;
    for (;;) {
        if (sendOnce(window, wire) == static_cast<ssize_t>(wire.size())) {
            return Posted::Taken;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            // ECONNREFUSED, then ENOTCONN: the socket it was connected to is closed.
            return Posted::Gone;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - monotonicNow());
        if (left.count() <= 0) {
            return Posted::QueueFull;
        }
        // A connected datagram socket polls writable once the receiver's queue has room.
        pollfd wait{window.socket(), POLLOUT, 0};
        ::poll(&wait, 1, static_cast<int>(left.count()));
    }
}

} // namespace zrv
