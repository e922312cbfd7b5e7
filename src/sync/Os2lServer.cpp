#include "Os2lServer.h"

#include "DnsSdAnnouncement.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

namespace zrv {

namespace {

// Garbage: this many malformed messages in a row, or this much outside any message since the
// latest valid one. VirtualDJ sends only whole messages and a newline between them.
constexpr int kMalformedInARow = 8;
constexpr std::size_t kNoiseBytes = 4096;
// Descriptors left to the rest of the program (the desk's socket, JACK, Avahi, Link).
constexpr rlim_t kDescriptorsForTheRest = 16;
// Accepted at most per wake-up, so a flood of connections cannot hold up the beats.
constexpr int kAcceptsPerWake = 64;
// With no spare descriptor, the listener rests this long when out of them.
constexpr Micros kRestWhenOut = std::chrono::seconds(1);

// The bound, lowered so the connections take at most half of what the limit leaves.
std::size_t boundFor(std::size_t wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return wanted;
    const rlim_t room =
        limit.rlim_cur > kDescriptorsForTheRest ? (limit.rlim_cur - kDescriptorsForTheRest) / 2 : 0;
    return std::clamp<std::size_t>(std::size_t(room), 2, wanted);
}

UniqueFd openSpare() {
    return UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
}

} // namespace

Os2lServer::Os2lServer(PollLoop& loop, Scheduler& clock, const Settings& settings,
                       ReportSink report, std::function<void()> changed)
    : loop_(loop), time_(clock), settings_(settings), maxSenders_(boundFor(settings.maxSenders)),
      report_(std::move(report)), changed_(std::move(changed)),
      quietCheck_(clock.createAlarm([this] { closeTheQuiet(); })),
      listenAgain_(
          clock.createAlarm([this] { loop_.watch(listening_.get(), [this] { accept(); }); })) {
    assert(settings.maxSenders >= 2); // one to drive, one to let a newcomer in
}

Os2lServer::~Os2lServer() {
    for (const Connection& c : connections_)
        loop_.unwatch(c.fd.get());
    if (listening_)
        loop_.unwatch(listening_.get());
}

Os2lServer::Opened Os2lServer::open(PollLoop& loop, const std::string& address, int port,
                                    bool announce, ReportSink report,
                                    std::function<void()> changed) {
    Settings settings;
    settings.address = address;
    settings.port = port;
    settings.announce = announce;
    return open(loop, loop, settings, std::move(report), std::move(changed));
}

Os2lServer::Opened Os2lServer::open(PollLoop& loop, Scheduler& clock, const Settings& settings,
                                    ReportSink report, std::function<void()> changed) {
    std::unique_ptr<Os2lServer> server(
        new Os2lServer(loop, clock, settings, std::move(report), std::move(changed)));
    server->listening_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!server->listening_)
        return {nullptr, std::string("Cannot make a TCP socket: ") + std::strerror(errno) + "."};
    const int on = 1;
    ::setsockopt(server->listening_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(std::uint16_t(settings.port));
    if (::inet_pton(AF_INET, settings.address.c_str(), &where.sin_addr) != 1)
        return {nullptr, "\"" + settings.address + "\" is not an IPv4 address."};
    if (::bind(server->listening_.get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0)
        return {nullptr, "Cannot take TCP port " + std::to_string(settings.port) + " for OS2L (" +
                             std::strerror(errno) + "); choose another with --from os2l:PORT."};
    // The kernel's own bound: a burst of connections waits in the queue, not on SYN retries.
    if (::listen(server->listening_.get(), SOMAXCONN) != 0)
        return {nullptr, std::string("Cannot listen for OS2L: ") + std::strerror(errno) + "."};
    socklen_t length = sizeof where;
    ::getsockname(server->listening_.get(), reinterpret_cast<sockaddr*>(&where), &length);
    server->port_ = ntohs(where.sin_port);
    server->spare_ = openSpare();
    Os2lServer* self = server.get();
    loop.watch(self->listening_.get(), [self] { self->accept(); });
    if (settings.announce)
        self->announcement_ = DnsSdAnnouncement::start("_os2l._tcp", self->port_, self->report_);
    return {std::move(server), {}};
}

std::string Os2lServer::heard() const {
    if (!driver_)
        return "OS2L, waiting on port " + std::to_string(port_);
    return "OS2L from " + driver_->peer;
}

void Os2lServer::accept() {
    for (int accepted = 0; accepted < kAcceptsPerWake; ++accepted) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        UniqueFd fd(::accept4(listening_.get(), reinterpret_cast<sockaddr*>(&peer), &length,
                              SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: room from the quietest, or the newcomer is turned away;
                // left in the queue, it would keep the listener readable and the loop spinning.
                if (closeQuietest())
                    continue;
                turnAway();
                break;
            }
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break; // EAGAIN: none waiting
        }
        if (connections_.size() >= maxSenders_) {
            sayOnce(saidFull_, std::to_string(maxSenders_) +
                                   " OS2L connections are open, as many as are kept; from now "
                                   "on the quietest that does not drive is closed for a new one.");
            if (!closeQuietest())
                continue; // cannot happen with a bound of two or more: only one drives
        }
        char address[INET_ADDRSTRLEN] = "?";
        ::inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
        const int raw = fd.get();
        connections_.push_back({std::move(fd),
                                std::string(address) + ":" + std::to_string(ntohs(peer.sin_port)),
                                {},
                                time_.now()});
        const auto it = std::prev(connections_.end());
        loop_.watch(raw, [this, it] { read(it); });
    }
    armQuietCheck();
}

bool Os2lServer::closeQuietest() {
    // The ones that never spoke first, then the one quiet for longest; never the driver.
    auto quietest = connections_.end();
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (&*it == driver_)
            continue;
        if (quietest == connections_.end() || (!it->spoke && quietest->spoke) ||
            (it->spoke == quietest->spoke && it->quietSince < quietest->quietSince))
            quietest = it;
    }
    if (quietest == connections_.end())
        return false;
    drop(quietest, Why::Quiet);
    return true;
}

void Os2lServer::turnAway() {
    sayOnce(saidOutOfDescriptors_,
            "Out of file descriptors: OS2L senders are turned away until some are free; raise "
            "the limit (ulimit -n).");
    if (spare_) {
        spare_.reset();
        UniqueFd(::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC)).reset();
        spare_ = openSpare();
        if (spare_)
            return;
    }
    // No spare to give: the listener rests a while instead of waking the loop at once again.
    loop_.unwatch(listening_.get());
    listenAgain_->wakeAt(time_.now() + kRestWhenOut);
}

void Os2lServer::read(Connections::iterator connection) {
    char buffer[4096];
    const auto got = ::recv(connection->fd.get(), buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got <= 0) {
        drop(connection, Why::Left);
        return;
    }
    const MonoTime arrival = time_.now();
    Connection& c = *connection;
    bool fed = false;
    for (const std::string& text : c.framer.feed(std::string_view(buffer, std::size_t(got)))) {
        const auto message = Os2lMessage::parse(text);
        if (!message) {
            ++malformed_;
            ++c.malformedInARow;
            continue;
        }
        c.malformedInARow = 0;
        c.noiseBefore = c.framer.noise();
        c.quietSince = arrival;
        if (!c.spoke) {
            c.spoke = true;
            follow();
        }
        if (&c != driver_)
            continue;
        fed = true;
        if (clock_.take(arrival, *message) == Os2lClock::Message::Beat)
            ++beats_;
    }
    if (c.framer.overflowed() || c.malformedInARow >= kMalformedInARow ||
        c.framer.noise() - c.noiseBefore > kNoiseBytes) {
        drop(connection, Why::Garbage);
        return;
    }
    if (fed)
        notify();
    armQuietCheck();
}

void Os2lServer::drop(Connections::iterator connection, Why why) {
    const std::string peer = connection->peer;
    const bool drove = &*connection == driver_;
    loop_.unwatch(connection->fd.get());
    connections_.erase(connection);
    if (drove) {
        // One sentence for the change: who left, and who drives now if anyone.
        const auto next = driver();
        driver_ = next == connections_.end() ? nullptr : &*next;
        const std::string gone = why == Why::Garbage
                                     ? "What " + peer + " sends is not OS2L; it is disconnected"
                                     : "The OS2L sender " + peer + " went away";
        say(gone + (driver_ ? "; the beats come from " + driver_->peer + " now."
                            : "; waiting for it to come back."));
        clock_.lose();
        notify();
    } else if (why == Why::Garbage) {
        sayOnce(saidGarbage_, "What " + peer +
                                  " sends is not OS2L; it is disconnected, as is any other "
                                  "sender of garbage from now on.");
    }
    armQuietCheck();
}

Os2lServer::Connections::iterator Os2lServer::driver() {
    for (auto it = connections_.rbegin(); it != connections_.rend(); ++it)
        if (it->spoke)
            return std::prev(it.base());
    return connections_.end();
}

void Os2lServer::follow() {
    const auto now = driver();
    const Connection* const next = now == connections_.end() ? nullptr : &*now;
    if (next == driver_)
        return;
    const bool hadOne = driver_ != nullptr;
    driver_ = next;
    if (next && hadOne)
        say("The OS2L beats come from " + next->peer + " now.");
    else if (next)
        say("OS2L beats come from " + next->peer + ".");
    // A new driver's beats begin afresh; none at all stop the beats.
    clock_.lose();
    notify();
}

void Os2lServer::closeTheQuiet() {
    const MonoTime now = time_.now();
    for (auto it = connections_.begin();
         it != connections_.end() && connections_.size() > settings_.roomy;) {
        const auto next = std::next(it);
        if (&*it != driver_ && now - it->quietSince >= settings_.quietAfter)
            drop(it, Why::Quiet);
        it = next;
    }
    armQuietCheck();
}

void Os2lServer::armQuietCheck() {
    quietCheck_->cancel();
    if (connections_.size() <= settings_.roomy)
        return;
    std::optional<MonoTime> due;
    for (const Connection& c : connections_)
        if (&c != driver_ && (!due || c.quietSince + settings_.quietAfter < *due))
            due = c.quietSince + settings_.quietAfter;
    if (due)
        quietCheck_->wakeAt(*due);
}

void Os2lServer::sayOnce(bool& said, const std::string& sentence) {
    if (said)
        return;
    said = true;
    say(sentence);
}

void Os2lServer::say(const std::string& sentence) const {
    if (report_)
        report_(sentence);
}

void Os2lServer::notify() const {
    if (changed_)
        changed_();
}

} // namespace zrv
