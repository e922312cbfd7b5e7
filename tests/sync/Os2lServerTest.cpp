#include <ForkedChild.h>
#include <Os2lServer.h>
#include <PollLoop.h>
#include <UniqueFd.h>
#include <VirtualClock.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace zrv {
namespace {

using namespace std::chrono_literals;
using test::ForkedChild;
using test::NoNewDescriptors;

UniqueFd connectTo(int port, bool wait = true) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0));
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(std::uint16_t(port));
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int done = ::connect(fd.get(), reinterpret_cast<sockaddr*>(&where), sizeof where);
    EXPECT_TRUE(done == 0 || (!wait && errno == EINPROGRESS)) << std::strerror(errno);
    return fd;
}

// A real server on loopback and real TCP senders, run on the program's own loop; the quiet
// is measured on a virtual clock.
class Os2lServerTest : public ::testing::Test {
protected:
    void SetUp() override { open({}); }

    void open(Os2lServer::Settings settings) {
        server.reset();
        settings.address = "127.0.0.1";
        auto opened = Os2lServer::open(
            loop, time, settings, [this](const std::string& s) { said.push_back(s); },
            [this] { ++changes; });
        ASSERT_TRUE(opened.server) << opened.error;
        server = std::move(opened.server);
    }

    UniqueFd connectSender() { return connectTo(server->port()); }

    // A sender in place: connected and taken in by the server.
    UniqueFd connected() {
        const int before = server->senders();
        UniqueFd fd = connectSender();
        runUntil([&] { return server->senders() > before; });
        return fd;
    }

    static void send(const UniqueFd& fd, const std::string& bytes) {
        ASSERT_EQ(::send(fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  ssize_t(bytes.size()));
    }
    static std::string beat(int pos, int bpm = 128) {
        return R"({"evt":"beat","change":false,"pos":)" + std::to_string(pos) + R"(,"bpm":)" +
               std::to_string(bpm) + "}\n";
    }
    static int localPort(const UniqueFd& fd) {
        sockaddr_in me{};
        socklen_t length = sizeof me;
        ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&me), &length);
        return ntohs(me.sin_port);
    }
    // Whether the server has closed this sender's connection (waiting up to `within` for
    // the news to cross loopback).
    static bool closedByServer(const UniqueFd& fd, Millis within = Millis(2000)) {
        pollfd ready{fd.get(), POLLIN, 0};
        if (::poll(&ready, 1, int(within.count())) != 1)
            return false;
        char byte;
        return ::recv(fd.get(), &byte, 1, MSG_DONTWAIT) <= 0;
    }

    // Runs the loop until done() holds, or fails after two seconds.
    template <typename Done> void runUntil(Done done) {
        bool late = false;
        const auto check = loop.createTimer(TimerKind::Window, Millis(1), [&] {
            if (done())
                loop.stop();
        });
        const auto deadline = loop.createAlarm([&] {
            late = true;
            loop.stop();
        });
        check->setEnabled(true);
        deadline->wakeAt(loop.now() + Millis(2000));
        loop.run();
        EXPECT_FALSE(late) << "timed out";
    }

    int saidTimes(const std::string& part) const {
        return int(std::count_if(said.begin(), said.end(), [&](const std::string& s) {
            return s.find(part) != std::string::npos;
        }));
    }

    PollLoop loop;
    VirtualClock time;
    std::unique_ptr<Os2lServer> server;
    std::vector<std::string> said;
    int changes = 0;
};

TEST_F(Os2lServerTest, BeatsFromASenderPlayAndItsGoingAwayStopsThem) {
    const UniqueFd sender = connectSender();
    send(sender, R"({"evt":"beat","change":false,"pos":1,"bpm":128})");
    send(sender, "\n" + beat(2));
    runUntil([&] { return server->beats() == 2; });
    EXPECT_TRUE(server->state().playing);
    EXPECT_DOUBLE_EQ(*server->bpm(), 128.0);
    EXPECT_EQ(server->state().timeline.anchorBeat, 2.0);
    EXPECT_EQ(saidTimes("OS2L beats come from 127.0.0.1"), 1);
    EXPECT_NE(server->heard().find("OS2L from 127.0.0.1"), std::string::npos);

    ::shutdown(sender.get(), SHUT_RDWR);
    runUntil([&] { return server->senders() == 0; });
    EXPECT_FALSE(server->state().playing);
    EXPECT_EQ(saidTimes("went away; waiting for it to come back"), 1);
    EXPECT_EQ(said.size(), 2u);
}

struct Garbage {
    const char* what;
    std::string bytes;
    bool dropped;
};

TEST_F(Os2lServerTest, NoiseIsSkippedAndASenderOfGarbageIsDropped) {
    const std::string malformed = R"({"evt":"beat","pos":})";
    std::string sevenBad, eightBad;
    for (int i = 0; i < 7; ++i)
        sevenBad += malformed + "\n";
    eightBad = sevenBad + R"({"pos":3})";
    const std::vector<Garbage> cases = {
        {"a stray request line before OS2L",
         "GET / HTTP/1.1\r\n\r\n" + malformed + R"({"evt":"beat","pos":5})", false},
        {"seven malformed, a valid one, seven more", sevenBad + beat(5) + sevenBad, false},
        {"eight malformed in a row", eightBad, true},
        {"4 KiB of bytes outside any message", std::string(5000, 'x'), true},
        {"one object over 64 KiB", "{\"evt\":\"" + std::string(70'000, 'x'), true},
    };
    for (const Garbage& c : cases) {
        SCOPED_TRACE(c.what);
        said.clear();
        const int beats = server->beats();
        const UniqueFd sender = connected();
        send(sender, c.bytes);
        if (c.dropped) {
            runUntil([&] { return server->senders() == 0; });
            EXPECT_TRUE(closedByServer(sender));
            EXPECT_EQ(server->beats(), beats);
            EXPECT_FALSE(server->state().playing);
        } else {
            runUntil([&] { return server->beats() == beats + 1; });
            EXPECT_EQ(server->senders(), 1);
            ::shutdown(sender.get(), SHUT_RDWR);
            runUntil([&] { return server->senders() == 0; });
        }
    }
    EXPECT_EQ(server->malformed(), 1 + 14 + 8);
    // And the next sender is welcome.
    const UniqueFd again = connectSender();
    send(again, beat(6, 100));
    runUntil([&] { return server->state().playing; });
}

TEST_F(Os2lServerTest, GarbageIsSaidOnceForAllItsSenders) {
    for (int i = 0; i < 5; ++i) {
        const UniqueFd sender = connected();
        send(sender, std::string(5000, '?'));
        runUntil([&] { return server->senders() == 0; });
    }
    EXPECT_EQ(saidTimes("is not OS2L"), 1);
    EXPECT_EQ(said.size(), 1u);
}

TEST_F(Os2lServerTest, ASilentOrGarbageConnectionNeverTakesTheLights) {
    const UniqueFd a = connectSender();
    send(a, beat(1, 120));
    runUntil([&] { return server->beats() == 1; });

    // A port scan, and a program that speaks something else, connect after it.
    const UniqueFd silent = connected();
    const UniqueFd garbage = connected();
    send(garbage, R"({"evt":})");
    for (int pos = 2; pos <= 7; ++pos) {
        send(a, beat(pos, 120));
        runUntil([&] { return server->beats() == pos; });
    }
    EXPECT_TRUE(server->state().playing);
    EXPECT_EQ(server->state().timeline.anchorBeat, 7.0);
    EXPECT_NE(server->heard().find(":" + std::to_string(localPort(a))), std::string::npos)
        << server->heard();

    // The silent one speaking OS2L at last: it connected later, it drives now.
    send(silent, beat(40, 140));
    runUntil([&] { return server->beats() == 8; });
    EXPECT_DOUBLE_EQ(*server->bpm(), 140.0);
    send(a, beat(8, 120));
    send(silent, beat(41, 140));
    runUntil([&] { return server->beats() == 9; });
    EXPECT_EQ(server->state().timeline.anchorBeat, 41.0) << "the earlier one drives no more";

    // It leaving hands the lights back to the one before, at its next beat.
    ::shutdown(silent.get(), SHUT_RDWR);
    runUntil([&] { return server->senders() == 2; });
    EXPECT_EQ(saidTimes("went away; the beats come from 127.0.0.1"), 1);
    EXPECT_FALSE(server->state().playing);
    send(a, beat(9, 120));
    runUntil([&] { return server->state().playing; });
    EXPECT_EQ(server->state().timeline.anchorBeat, 9.0);
    // One line per change of driver: a; the once silent one; a again.
    EXPECT_EQ(said.size(), 3u);
}

TEST_F(Os2lServerTest, QuietConnectionsAreClosedOnlyOnceTheRoomFills) {
    open({.maxSenders = 16, .roomy = 4, .quietAfter = 10s});
    const UniqueFd driver = connectSender();
    send(driver, beat(1));
    runUntil([&] { return server->beats() == 1; });

    // A few idle ones (a second VirtualDJ waiting for its DJ) stay however long they wait.
    std::vector<UniqueFd> idle;
    for (int i = 0; i < 3; ++i)
        idle.push_back(connected());
    time.advance(60s);
    EXPECT_EQ(server->senders(), 4);

    // More than a few: the ones quiet for ten seconds go (those long quiet at once), the driver
    // stays.
    for (int i = 0; i < 5; ++i)
        idle.push_back(connected());
    time.advance(1s);
    EXPECT_EQ(server->senders(), 6);
    time.advance(8s);
    EXPECT_EQ(server->senders(), 6);
    time.advance(1s);
    EXPECT_EQ(server->senders(), 4);
    int closed = 0;
    for (const UniqueFd& fd : idle)
        closed += closedByServer(fd, Millis(100)) ? 1 : 0;
    EXPECT_EQ(closed, 5);
    send(driver, beat(2));
    runUntil([&] { return server->beats() == 2; });
    EXPECT_TRUE(said.size() == 1u) << "no sentence for closing the quiet";
}

TEST_F(Os2lServerTest, AtTheBoundTheQuietestMakesRoomAndTheDriverKeepsItsPlace) {
    open({.maxSenders = 4});
    const UniqueFd driver = connectSender();
    send(driver, beat(1));
    runUntil([&] { return server->beats() == 1; });

    std::vector<UniqueFd> flood;
    for (int i = 0; i < 40; ++i)
        flood.push_back(connectTo(server->port(), false));
    // Each newcomer took the place of the oldest silent one: the last three are left.
    runUntil([&] { return closedByServer(flood[flood.size() - 4], Millis(0)); });
    EXPECT_EQ(server->senders(), 4);
    EXPECT_TRUE(std::all_of(flood.begin(), flood.end() - 3,
                            [](const UniqueFd& fd) { return closedByServer(fd); }));
    send(driver, beat(2));
    runUntil([&] { return server->beats() == 2; });
    EXPECT_EQ(saidTimes("as many as are kept"), 1);

    // A sender arriving after the flood gets in, and drives.
    const UniqueFd late = connectSender();
    send(late, beat(20, 99));
    runUntil([&] { return server->beats() == 3; });
    EXPECT_DOUBLE_EQ(*server->bpm(), 99.0);
    EXPECT_EQ(server->senders(), 4);
}

TEST_F(Os2lServerTest, ABurstOfConnectionsIsQueuedNotLeftToRetry) {
    // Not accepted yet (the loop does not run): the kernel's queue holds them all at once.
    std::vector<UniqueFd> burst;
    for (int i = 0; i < 64; ++i)
        burst.push_back(connectTo(server->port(), false));
    std::vector<pollfd> fds;
    for (const UniqueFd& fd : burst)
        fds.push_back({fd.get(), POLLOUT, 0});
    // A SYN dropped for a full queue is sent again only after a second.
    const MonoTime deadline = monotonicNow() + 500ms;
    while (std::any_of(fds.begin(), fds.end(), [](const pollfd& p) { return p.fd >= 0; }) &&
           monotonicNow() < deadline) {
        ::poll(fds.data(), fds.size(), 50);
        for (pollfd& p : fds)
            if (p.revents & POLLOUT)
                p.fd = -1;
    }
    EXPECT_EQ(std::count_if(fds.begin(), fds.end(), [](const pollfd& p) { return p.fd < 0; }), 64);
}

TEST(Os2lServer, OutOfDescriptorsItTurnsNewcomersAwayWithoutSpinning) {
    ForkedChild child([] {
        PollLoop loop;
        std::vector<std::string> said;
        auto opened = Os2lServer::open(loop, "127.0.0.1", 0, false,
                                       [&](const std::string& s) { said.push_back(s); }, {});
        if (!opened.server)
            return 2;
        std::vector<UniqueFd> senders;
        for (int i = 0; i < 10; ++i)
            senders.push_back(connectTo(opened.server->port(), false));
        const auto stop = loop.createAlarm([&] { loop.stop(); });
        stop->wakeAt(loop.now() + 300ms);
        rusage before{}, after{};
        {
            const NoNewDescriptors none;
            if (!none.applied())
                return 3;
            ::getrusage(RUSAGE_SELF, &before);
            loop.run();
            ::getrusage(RUSAGE_SELF, &after);
        }
        const auto cpu = [](const rusage& r) {
            return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1'000'000LL + r.ru_utime.tv_usec +
                   r.ru_stime.tv_usec;
        };
        if (cpu(after) - cpu(before) > 60'000)
            return 4; // a fifth of the time or more: it spun
        for (const UniqueFd& sender : senders) {
            char byte;
            const auto got = ::recv(sender.get(), &byte, 1, MSG_DONTWAIT);
            if (got > 0 || (got < 0 && errno == EAGAIN))
                return 5; // left waiting, not turned away
        }
        return said.size() == 1 && said[0].find("ulimit -n") != std::string::npos ? 0 : 6;
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.wait(), 0);
}

TEST(Os2lServer, ATakenPortIsOneSentence) {
    PollLoop loop;
    auto first = Os2lServer::open(loop, "127.0.0.1", 0, false, {}, {});
    ASSERT_TRUE(first.server);
    auto second = Os2lServer::open(loop, "127.0.0.1", first.server->port(), false, {}, {});
    EXPECT_FALSE(second.server);
    EXPECT_NE(second.error.find("Cannot take TCP port"), std::string::npos) << second.error;
}

} // namespace
} // namespace zrv
