#include "OscSurface.h"

#include "OscCodec.h"
#include "OscControls.h"
#include "OscPacket.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cassert>
#include <cerrno>
#include <cstring>

namespace zrv {

namespace {

// Room for a burst of a few thousand messages while the thread is not scheduled: a tablet's
// fader sends dozens a second, a script in a loop far more.
constexpr int kReceiveBuffer = 4 << 20;
// The largest UDP datagram, and one byte to see that a datagram was larger.
constexpr std::size_t kDatagram = 65536;
// Datagrams read in one go before the thread looks at its wake-ups again.
constexpr int kBatch = 256;

sockaddr_in socketAddressOf(const OscEndpoint& endpoint) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(endpoint.address);
    a.sin_port = htons(endpoint.port);
    return a;
}

OscEndpoint endpointOf(const sockaddr_in& a) {
    return {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
}

std::string bindProblem(const OscEndpoint& at, int error) {
    const std::string where = "Cannot listen for OSC on " + at.text() + ": ";
    switch (error) {
    case EADDRINUSE:
        return where + "another program (or another desk) has that port.";
    case EADDRNOTAVAIL:
        return where + "no network interface of this machine has that address.";
    case EACCES:
        return where + "ports below 1024 are for root; choose a higher one, such as 9000.";
    default:
        return where + std::strerror(error) + ".";
    }
}

} // namespace

OscSurface::Opened OscSurface::open(DeskSurfaceLink& link, Options options) {
    UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    UniqueFd wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!socket || !wake)
        return {nullptr, std::string("Cannot listen for OSC: ") + std::strerror(errno) + "."};
    // Where allowed (root, CAP_NET_ADMIN) past the system's limit, else up to it.
    if (::setsockopt(socket.get(), SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBuffer,
                     sizeof kReceiveBuffer) != 0)
        ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
    // A subscriber's host answering that its port is closed tells us it went away.
    const int on = 1;
    ::setsockopt(socket.get(), IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    const sockaddr_in at = socketAddressOf(options.listen);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0)
        return {nullptr, bindProblem(options.listen, errno)};
    return {std::unique_ptr<OscSurface>(
                new OscSurface(link, std::move(options), std::move(socket), std::move(wake))),
            {}};
}

OscSurface::OscSurface(DeskSurfaceLink& link, Options options, UniqueFd socket, UniqueFd wake)
    : link_(link), options_(std::move(options)), socket_(std::move(socket)), wake_(std::move(wake)),
      feedback_(link.panel()), buffer_(kDatagram) {
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    ::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&bound), &size);
    endpoint_ = endpointOf(bound);
    socklen_t intSize = sizeof receiveBuffer_;
    ::getsockopt(socket_.get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer_, &intSize);
    receiveBuffer_ /= 2; // Linux doubles the size asked for, for its own bookkeeping
    panelSubscription_ =
        link_.panel().subscribe([this](const std::string& component) { panelChanged(component); });
    if (options_.verbose)
        options_.verbose("OSC: listening on " + endpoint_.text() + " (receive buffer " +
                         std::to_string(receiveBuffer_ / 1024) + " KiB).");
    thread_ = std::thread([this] { run(); });
}

OscSurface::~OscSurface() {
    panelSubscription_.reset();
    stopping_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
    thread_.join();
}

OscSurface::Counts OscSurface::counts() const {
    return {commands_.load(), refused_.load(), malformed_.load(), subscriptions_.load(),
            subscriberCount_.load()};
}

// ---- the desk thread ----------------------------------------------------------------------

void OscSurface::panelChanged(const std::string& component) {
    {
        const std::lock_guard lock(feedbackMutex_);
        feedback_.changed(link_.panel(), component, options_.clock());
    }
    // Only the subscribers need hearing it now; a new one is sent the whole state anyway.
    if (anySubscriber_.load(std::memory_order_relaxed) && !wakePending_.exchange(true))
        wake();
}

void OscSurface::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
}

// ---- the surface's thread -----------------------------------------------------------------

void OscSurface::run() {
    pollfd fds[2] = {{socket_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    while (true) {
        if (::poll(fds, 2, -1) < 0) {
            assert(errno == EINTR);
            continue;
        }
        if (fds[1].revents) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto got = ::read(wake_.get(), &count, sizeof count);
            if (stopping_)
                return;
            sendChanges();
        }
        if (fds[0].revents & POLLERR)
            takeErrors();
        if (fds[0].revents & POLLIN)
            receive();
    }
}

void OscSurface::receive() {
    for (int i = 0; i < kBatch; ++i) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t n = ::recvfrom(socket_.get(), buffer_.data(), buffer_.size(), MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n < 0) {
            // A closed subscriber port comes back as an error of the next read.
            if (errno == ECONNREFUSED) {
                takeErrors();
                continue;
            }
            return; // EAGAIN: all read
        }
        const std::size_t size = static_cast<std::size_t>(n);
        if (size > buffer_.size()) {
            malformed_.fetch_add(1, std::memory_order_relaxed);
            refuse(endpointOf(from), "the packet was larger than any OSC packet over UDP");
            continue;
        }
        handlePacket(std::span(buffer_.data(), size), endpointOf(from));
    }
}

void OscSurface::handlePacket(std::span<const std::byte> packet, const OscEndpoint& from) {
    const OscPacketParts parts = splitOscPacket(packet);
    if (!parts.error.empty()) {
        malformed_.fetch_add(1, std::memory_order_relaxed);
        refuse(from, "the packet " + parts.error);
        return;
    }
    for (const auto bytes : parts.messages) {
        const auto message = OscCodec::decode(bytes);
        if (!message) {
            malformed_.fetch_add(1, std::memory_order_relaxed);
            refuse(from, "the message is not well-formed OSC");
            continue;
        }
        handle(interpretOscMessage(*message), from);
    }
}

void OscSurface::handle(const OscRequest& request, const OscEndpoint& from) {
    using Kind = OscRequest::Kind;
    switch (request.kind) {
    case Kind::Command:
        // Counted first, so whoever sees the command carried out also sees it counted.
        commands_.fetch_add(1, std::memory_order_relaxed);
        link_.send(request.command);
        return;
    case Kind::Ignored:
        return;
    case Kind::Subscribe:
    case Kind::Unsubscribe: {
        // Only ever the sender's own host: a message cannot turn the desk on a third party.
        const OscEndpoint peer{from.address,
                               request.port ? static_cast<std::uint16_t>(request.port) : from.port};
        if (request.kind == Kind::Subscribe) {
            subscribe(peer);
            subscriptions_.fetch_add(1, std::memory_order_relaxed);
        } else if (subscribers_.unsubscribe(peer) && options_.verbose) {
            options_.verbose("OSC: " + peer.text() + " unsubscribed.");
        }
        subscriberCount_ = subscribers_.peers().size();
        anySubscriber_ = !subscribers_.empty();
        return;
    }
    case Kind::Refused:
        refused_.fetch_add(1, std::memory_order_relaxed);
        refuse(from, request.error);
        return;
    }
}

void OscSurface::subscribe(const OscEndpoint& peer) {
    const auto added = subscribers_.subscribe(peer);
    if (options_.verbose && added.isNew)
        options_.verbose("OSC: sending the desk's state to " + peer.text() + ".");
    if (options_.verbose && added.dropped)
        options_.verbose("OSC: " + added.dropped->text() +
                         " is sent nothing more, to make room "
                         "for a new subscriber.");
    std::vector<OscMessage> state;
    {
        const std::lock_guard lock(feedbackMutex_);
        state = feedback_.fullState();
    }
    sendTo(state, std::span(&peer, 1));
}

void OscSurface::sendChanges() {
    wakePending_ = false;
    std::vector<OscMessage> changes;
    {
        const std::lock_guard lock(feedbackMutex_);
        changes = feedback_.takeChanges();
    }
    sendTo(changes, subscribers_.peers());
}

void OscSurface::sendTo(const std::vector<OscMessage>& messages,
                        std::span<const OscEndpoint> peers) {
    if (peers.empty())
        return;
    // Copied: a peer found gone while sending leaves the list.
    const std::vector<OscEndpoint> to(peers.begin(), peers.end());
    for (const OscMessage& message : messages) {
        const auto bytes = OscCodec::encode(message);
        for (const OscEndpoint& peer : to) {
            const sockaddr_in a = socketAddressOf(peer);
            // Feedback is a picture of the state: one lost to a full buffer is made good by
            // the next change.
            if (::sendto(socket_.get(), bytes.data(), bytes.size(), MSG_DONTWAIT,
                         reinterpret_cast<const sockaddr*>(&a), sizeof a) < 0 &&
                errno == ECONNREFUSED)
                takeErrors();
        }
    }
}

void OscSurface::takeErrors() {
    while (true) {
        sockaddr_in to{};
        char control[512];
        std::byte payload[64];
        iovec iov{payload, sizeof payload};
        msghdr msg{};
        msg.msg_name = &to;
        msg.msg_namelen = sizeof to;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        if (::recvmsg(socket_.get(), &msg, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
            break;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR)
                continue;
            sock_extended_err error;
            std::memcpy(&error, CMSG_DATA(c), sizeof error);
            if (error.ee_origin != SO_EE_ORIGIN_ICMP || error.ee_errno != ECONNREFUSED)
                continue;
            // The error names where the datagram went: that subscriber no longer listens.
            const OscEndpoint gone = endpointOf(to);
            if (subscribers_.unsubscribe(gone) && options_.verbose)
                options_.verbose("OSC: " + gone.text() +
                                 " no longer listens; it is sent "
                                 "nothing more.");
        }
    }
    subscriberCount_ = subscribers_.peers().size();
    anySubscriber_ = !subscribers_.empty();
}

void OscSurface::refuse(const OscEndpoint& from, const std::string& why) {
    if (std::exchange(told_, true) || !options_.report)
        return;
    options_.report("An OSC message from " + from.text() + " was refused: " + why +
                    " (the desk tells only the first message it refuses).");
}

} // namespace zrv
