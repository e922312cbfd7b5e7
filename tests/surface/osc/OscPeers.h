#pragma once

#include "ChildProcess.h"
#include "TempDir.h"
#include "TextFile.h"
#include "WaitUntil.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

// The OSC surface's real peers: oscsend, oscsendfile and oscdump (liblo-tools), and a plain
// UDP socket for what no OSC tool sends. Everything on 127.0.0.1.
namespace zrv::test {

using namespace std::chrono_literals;

// A UDP port nobody has at the moment of asking.
inline int freeUdpPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(fd);
    return ntohs(a.sin_port);
}

// One datagram of any bytes to 127.0.0.1:port.
class RawSender {
public:
    RawSender() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {}
    ~RawSender() { ::close(fd_); }
    RawSender(const RawSender&) = delete;
    RawSender& operator=(const RawSender&) = delete;
    void send(int port, const std::string& bytes) const {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }

private:
    int fd_;
};

// oscsend 127.0.0.1 PORT ADDRESS [TYPES VALUES...]; true when it sent.
inline bool oscsend(int port, const std::vector<std::string>& message, const TempDir& dir) {
    std::vector<std::string> args{"127.0.0.1", std::to_string(port)};
    args.insert(args.end(), message.begin(), message.end());
    ChildProcess send("oscsend", args, {}, dir.file("oscsend.err"));
    return send.waitForExit(10) == 0;
}

// oscdump on a port of its own, each message it hears a line of its output.
class OscDump {
public:
    explicit OscDump(const TempDir& dir, const std::string& name = "oscdump")
        : port_(freeUdpPort()), out_(dir.file(name + ".out")),
          process_("oscdump", {"-L", std::to_string(port_)}, {}, dir.file(name + ".err"), out_) {
        // Listening once it hears what we send it.
        RawSender probe;
        const std::string ping("/ping\0\0\0,\0\0\0", 12);
        ready_ = waitUntil(
            [&] {
                probe.send(port_, ping);
                return has("/ping");
            },
            10s, 50ms);
    }

    bool ready() const { return ready_; }
    int port() const { return port_; }
    void stop() {
        process_.signal(SIGTERM);
        process_.waitForExit(10);
    }
    // Its lines without the time tag oscdump puts first and the blank it ends some with:
    // "/zrv/LED5 i 1".
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const std::string& line : linesOf(out_)) {
            std::string m = line.substr(line.find(' ') + 1);
            while (!m.empty() && m.back() == ' ')
                m.pop_back();
            out.push_back(m);
        }
        return out;
    }
    bool has(const std::string& message) const {
        const auto m = messages();
        return std::find(m.begin(), m.end(), message) != m.end();
    }
    bool waitFor(const std::string& message) const {
        return waitUntil([&] { return has(message); }, 10s);
    }

private:
    int port_;
    std::string out_;
    ChildProcess process_;
    bool ready_ = false;
};

} // namespace zrv::test
