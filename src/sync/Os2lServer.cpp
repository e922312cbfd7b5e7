#include "Os2lServer.h"

#include "DnsSdAnnouncement.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace zrv {

Os2lServer::Os2lServer(PollLoop& loop, ReportSink report, std::function<void()> changed)
    : loop_(loop), report_(std::move(report)), changed_(std::move(changed)) {}

Os2lServer::~Os2lServer() {
    for (const Connection& c : connections_)
        loop_.unwatch(c.fd.get());
    if (listening_)
        loop_.unwatch(listening_.get());
}

Os2lServer::Opened Os2lServer::open(PollLoop& loop, const std::string& address, int port,
                                    bool announce, ReportSink report,
                                    std::function<void()> changed) {
    std::unique_ptr<Os2lServer> server(new Os2lServer(loop, std::move(report), std::move(changed)));
    server->listening_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!server->listening_)
        return {nullptr, std::string("Cannot make a TCP socket: ") + std::strerror(errno) + "."};
    const int on = 1;
    ::setsockopt(server->listening_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(std::uint16_t(port));
    if (::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1)
        return {nullptr, "\"" + address + "\" is not an IPv4 address."};
    if (::bind(server->listening_.get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0)
        return {nullptr, "Cannot take TCP port " + std::to_string(port) + " for OS2L (" +
                             std::strerror(errno) + "); choose another with --from os2l:PORT."};
    if (::listen(server->listening_.get(), 4) != 0)
        return {nullptr, std::string("Cannot listen for OS2L: ") + std::strerror(errno) + "."};
    socklen_t length = sizeof where;
    ::getsockname(server->listening_.get(), reinterpret_cast<sockaddr*>(&where), &length);
    server->port_ = ntohs(where.sin_port);
    Os2lServer* self = server.get();
    loop.watch(self->listening_.get(), [self] { self->accept(); });
    if (announce)
        self->announcement_ = DnsSdAnnouncement::start("_os2l._tcp", self->port_, self->report_);
    return {std::move(server), {}};
}

std::string Os2lServer::heard() const {
    if (connections_.empty())
        return "OS2L, waiting on port " + std::to_string(port_);
    return "OS2L from " + connections_.back().peer;
}

void Os2lServer::accept() {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    UniqueFd fd(::accept4(listening_.get(), reinterpret_cast<sockaddr*>(&peer), &length,
                          SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd)
        return;
    char address[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
    const std::string name = std::string(address) + ":" + std::to_string(ntohs(peer.sin_port));
    const int raw = fd.get();
    connections_.push_back({std::move(fd), name, {}});
    const auto it = std::prev(connections_.end());
    loop_.watch(raw, [this, it] { read(it); });
    report_("An OS2L sender connected from " + name + ".");
}

void Os2lServer::read(std::list<Connection>::iterator connection) {
    char buffer[4096];
    const auto got = ::recv(connection->fd.get(), buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got <= 0) {
        drop(connection,
             "The OS2L sender " + connection->peer + " went away; waiting for it to come back.");
        return;
    }
    const MonoTime arrival = monotonicNow();
    const auto messages = connection->framer.feed(std::string_view(buffer, std::size_t(got)));
    // Only the latest sender to connect drives the beats; two decks' programs would fight.
    const bool drives = connection == std::prev(connections_.end());
    for (const std::string& message : messages) {
        if (!drives)
            break;
        switch (clock_.take(arrival, message)) {
        case Os2lClock::Message::Beat:
            ++beats_;
            break;
        case Os2lClock::Message::Malformed:
            ++malformed_;
            break;
        case Os2lClock::Message::Other:
            break;
        }
    }
    if (connection->framer.overflowed()) {
        drop(connection, "What " + connection->peer + " sends is not OS2L; it is disconnected.");
        return;
    }
    if (!messages.empty())
        changed_();
}

void Os2lServer::drop(std::list<Connection>::iterator connection, const std::string& why) {
    const bool drove = connection == std::prev(connections_.end());
    loop_.unwatch(connection->fd.get());
    connections_.erase(connection);
    report_(why);
    if (drove) {
        clock_.lose();
        changed_();
    }
}

} // namespace zrv
