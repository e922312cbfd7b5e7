#include "Os2lFlood.h"

#include "ForkedChild.h"

#include <DeskBeatSender.h>
#include <LinkNames.h>
#include <RegisterWindowMessage.h>
#include <SyncRun.h>
#include <UniqueFd.h>
#include <WindowEndpoint.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zrv::test {

namespace {

UniqueFd connectWithoutWaiting(int port) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(std::uint16_t(port));
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd.get(), reinterpret_cast<sockaddr*>(&where), sizeof where);
    return fd;
}

// User and system time of a process so far, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // After the command's ")" come the fields from the state (the third) on.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::stoll(field);
        if (i == 15)
            system = std::stoll(field);
    }
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

// The run's sentences, one a line, as far as they have come.
class Lines {
public:
    explicit Lines(int fd) : fd_(fd) {}
    void read(std::vector<std::string>& into, int waitMs) {
        pollfd ready{fd_, POLLIN, 0};
        while (::poll(&ready, 1, waitMs) == 1) {
            char buffer[4096];
            const auto got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                break;
            pending_.append(buffer, std::size_t(got));
            for (auto end = pending_.find('\n'); end != std::string::npos;
                 end = pending_.find('\n')) {
                into.push_back(pending_.substr(0, end));
                pending_.erase(0, end + 1);
            }
            waitMs = 0;
        }
    }

private:
    int fd_;
    std::string pending_;
};

} // namespace

Os2lFlood::Figures Os2lFlood::run() const {
    Figures figures;
    WindowEndpoint desk(kControllerWindowTitle, [](const std::string&) {});
    if (!desk.receiving())
        return figures;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return figures;
    UniqueFd fromRun(pipeFds[0]);
    UniqueFd toParent(pipeFds[1]);

    ForkedChild child([&] {
        fromRun.reset();
        const rlimit limit{rlim_t(descriptorLimit), rlim_t(descriptorLimit)};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 90;
        SyncOptions options;
        options.source = SyncOptions::Source::Os2l;
        options.tcpPort = 0;
        options.os2lAddress = "127.0.0.1";
        options.announceOs2l = false;
        DeskBeatSender sender;
        const int out = toParent.get();
        return runSync(
            options, sender, DeskBeatSender::deskRunning, [out](const std::string& sentence) {
                const std::string line = sentence + "\n";
                [[maybe_unused]] const auto written = ::write(out, line.data(), line.size());
            });
    });
    toParent.reset();
    if (!child.started())
        return figures;

    Lines lines(fromRun.get());
    int port = 0;
    for (int tries = 0; tries < 50 && port == 0; ++tries) {
        lines.read(figures.said, 100);
        for (const std::string& line : figures.said)
            if (const auto at = line.find("TCP port "); at != std::string::npos)
                port = std::stoi(line.substr(at + 9));
    }
    if (port == 0)
        return figures;
    figures.ran = true;

    const double cpuBefore = cpuSeconds(child.pid());
    const MonoTime start = monotonicNow();
    std::vector<UniqueFd> idlers;
    for (int i = 0; i < idle; ++i)
        idlers.push_back(connectWithoutWaiting(port));
    UniqueFd sender = connectWithoutWaiting(port);
    pollfd writable{sender.get(), POLLOUT, 0};
    figures.senderConnected = ::poll(&writable, 1, 3000) == 1 && !(writable.revents & POLLERR);

    const auto beatMessage = RegisterWindowMessage(kBeatMessageName);
    // Waits on the desk until `until`, counting what reaches it.
    const auto collect = [&](MonoTime until) {
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - monotonicNow());
            if (left.count() <= 0)
                return;
            pollfd ready{desk.fd(), POLLIN, 0};
            if (::poll(&ready, 1, int(left.count())) == 1)
                desk.readPending(
                    [&](const WindowMessage& m) {
                        figures.posts += m.message == beatMessage ? 1 : 0;
                    },
                    // zrvsync sends its beats ahead, each with its due time.
                    [&](const ControlMessage& c) {
                        figures.posts += c.kind == ControlMessage::Kind::TimedBeat ? 1 : 0;
                    });
        }
    };
    const MonoTime firstBeat = monotonicNow();
    for (int pos = 1; pos <= beats && figures.senderConnected; ++pos) {
        collect(firstBeat + period * (pos - 1));
        const std::string message = R"({"evt":"beat","change":false,"pos":)" + std::to_string(pos) +
                                    R"(,"bpm":)" +
                                    std::to_string(60'000.0 / double(period.count())) + "}\n";
        ::send(sender.get(), message.data(), message.size(), MSG_NOSIGNAL);
    }
    // The beat after the last is vouched for; it comes one period later.
    collect(monotonicNow() + period * 2);
    const double wall = double((monotonicNow() - start).count()) / 1e6;
    figures.cpuShare = (cpuSeconds(child.pid()) - cpuBefore) / wall;

    child.signal(SIGTERM);
    const auto status = child.wait();
    figures.exitStatus = status ? *status : -1;
    lines.read(figures.said, 0);
    return figures;
}

} // namespace zrv::test
