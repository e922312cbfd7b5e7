#include "WindowEndpoint.h"

#include "UnixAddress.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zrv {

namespace {

enum class Occupant { Nobody, Listener, NotASocket };

// Who holds a path that bind() found taken. Only a socket nobody is bound to is stale.
Occupant occupantOf(const std::string& path, const UnixAddress& address) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return Occupant::Nobody;
    }
    if (!S_ISSOCK(info.st_mode)) {
        return Occupant::NotASocket;
    }
    UniqueFd probe(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (probe && ::connect(probe.get(), address.get(), address.size()) != 0 &&
        errno == ECONNREFUSED) {
        return Occupant::Nobody;
    }
    return Occupant::Listener;
}

} // namespace

WindowEndpoint::WindowEndpoint(std::string_view title, ReportSink report)
    : WindowEndpoint(title, std::move(report), EndpointLocation::fromEnvironment()) {}

WindowEndpoint::WindowEndpoint(std::string_view title, ReportSink report,
                               const EndpointLocation& location)
    : report_(std::move(report)) {
    bindOrReport(title, location);
}

void WindowEndpoint::bindOrReport(std::string_view title, const EndpointLocation& location) {
    const std::string willNot = "this window will not receive beats";
    const auto path = location.socketPath(title);
    if (!path) {
        report_("The window title \"" + std::string(title) + "\" cannot name an endpoint; " +
                willNot + ".");
        return;
    }
    if (const auto problem = location.prepare(true)) {
        report_("This window will not receive beats: " + *problem + ".");
        return;
    }
    const auto address = UnixAddress::fromPath(*path);
    if (!address) {
        report_("The endpoint path " + *path + " is longer than a socket address allows (" +
                std::to_string(UnixAddress::kMaxPathLength) +
                " bytes); set XDG_RUNTIME_DIR to a shorter directory, or " + willNot + ".");
        return;
    }

    UniqueFd socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket) {
        report_(std::string("No socket for the beat link (") + std::strerror(errno) + "); " +
                willNot + ".");
        return;
    }
    const int bufferBytes = kReceiveBufferBytes;
    ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);

    // A socket file left by a desk that died is ours to replace; a live one is not.
    // One retry covers another desk taking the path between our unlink and bind.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::bind(socket.get(), address->get(), address->size()) == 0) {
            struct stat info {};
            if (::lstat(path->c_str(), &info) == 0) {
                boundDevice_ = info.st_dev;
                boundInode_ = info.st_ino;
            }
            path_ = *path;
            socket_ = std::move(socket);
            return;
        }
        if (errno != EADDRINUSE) {
            report_("Cannot bind the beat link at " + *path + " (" + std::strerror(errno) + "); " +
                    willNot + ".");
            return;
        }
        switch (occupantOf(*path, *address)) {
        case Occupant::Nobody:
            ::unlink(path->c_str());
            continue;
        case Occupant::NotASocket:
            report_(*path + " is in the way of the beat link and is not a socket; remove it, or " +
                    willNot + ".");
            return;
        case Occupant::Listener:
            break;
        }
        break;
    }
    report_("Another " + std::string(title) +
            " is already running; this one will not receive "
            "beats.");
}

WindowEndpoint::~WindowEndpoint() {
    if (!socket_) {
        return;
    }
    // Another desk may have replaced our socket file (after deciding ours was stale);
    // only the file we bound is ours to remove.
    struct stat info {};
    if (::lstat(path_.c_str(), &info) == 0 && info.st_dev == boundDevice_ &&
        info.st_ino == boundInode_) {
        ::unlink(path_.c_str());
    }
}

void WindowEndpoint::readPending(const std::function<void(const WindowMessage&)>& onMessage,
                                 const std::function<void(const ControlMessage&)>& onControl) {
    if (!socket_) {
        return;
    }
    // One byte more than the largest message, so an oversize datagram cannot pass for one;
    // MSG_TRUNC makes recv report its real length anyway.
    std::array<std::byte, ControlMessage::kMaxWireSize + 1> buffer{};
    for (;;) {
        const ssize_t length =
            ::recv(socket_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
        if (length < 0) {
            if (errno == EINTR) {
                continue;
            }
            return; // EAGAIN: all read
        }
        const auto size = std::min(static_cast<std::size_t>(length), buffer.size());
        const std::span<const std::byte> bytes(buffer.data(), size);
        if (ControlMessage::isControl(bytes)) {
            const auto control = static_cast<std::size_t>(length) <= ControlMessage::kMaxWireSize
                                     ? ControlMessage::fromWire(bytes)
                                     : std::nullopt;
            if (control && onControl) {
                onControl(*control);
            } else {
                ++dropped_;
            }
            continue;
        }
        const auto message = static_cast<std::size_t>(length) == WindowMessage::kWireSize
                                 ? WindowMessage::fromWire(bytes)
                                 : std::nullopt;
        if (message) {
            onMessage(*message);
        } else {
            ++dropped_;
        }
    }
}

} // namespace zrv
