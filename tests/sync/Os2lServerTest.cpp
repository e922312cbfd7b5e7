#include <Os2lServer.h>
#include <PollLoop.h>
#include <UniqueFd.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>
#include <vector>

namespace zrv {
namespace {

// A real server on loopback and real TCP senders, run on the program's own loop.
class Os2lServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = Os2lServer::open(
            loop, "127.0.0.1", 0, false, [this](const std::string& s) { said.push_back(s); },
            [this] { ++changes; });
        ASSERT_TRUE(opened.server) << opened.error;
        server = std::move(opened.server);
    }

    UniqueFd connectSender() {
        UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(std::uint16_t(server->port()));
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
        return fd;
    }

    static void send(const UniqueFd& fd, const std::string& bytes) {
        ASSERT_EQ(::send(fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  ssize_t(bytes.size()));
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

    bool saidSomething(const std::string& part) const {
        for (const std::string& s : said)
            if (s.find(part) != std::string::npos)
                return true;
        return false;
    }

    PollLoop loop;
    std::unique_ptr<Os2lServer> server;
    std::vector<std::string> said;
    int changes = 0;
};

TEST_F(Os2lServerTest, BeatsFromASenderPlayAndItsGoingAwayStopsThem) {
    const UniqueFd sender = connectSender();
    send(sender, R"({"evt":"beat","change":false,"pos":1,"bpm":128})");
    send(sender, "\n"
                 R"({"evt":"beat","change":false,"pos":2,"bpm":128})"
                 "\n");
    runUntil([&] { return server->beats() == 2; });
    EXPECT_TRUE(server->state().playing);
    EXPECT_DOUBLE_EQ(*server->bpm(), 128.0);
    EXPECT_EQ(server->state().timeline.anchorBeat, 2.0);
    EXPECT_TRUE(saidSomething("connected from 127.0.0.1"));

    ::shutdown(sender.get(), SHUT_RDWR);
    runUntil([&] { return server->senders() == 0; });
    EXPECT_FALSE(server->state().playing);
    EXPECT_TRUE(saidSomething("went away; waiting for it to come back"));
}

TEST_F(Os2lServerTest, GarbageIsSkippedAndASenderOfSomethingElseIsDropped) {
    const UniqueFd sender = connectSender();
    send(sender, "GET / HTTP/1.1\r\n\r\n{\"evt\":\"beat\",\"pos\":}{\"evt\":\"beat\",\"pos\":5}");
    runUntil([&] { return server->beats() == 1; });
    EXPECT_EQ(server->malformed(), 1);
    EXPECT_EQ(server->senders(), 1);

    send(sender, "{\"evt\":\"" + std::string(70'000, 'x'));
    runUntil([&] { return server->senders() == 0; });
    EXPECT_TRUE(saidSomething("is not OS2L"));
    EXPECT_FALSE(server->state().playing);

    // And the next sender is welcome.
    const UniqueFd again = connectSender();
    send(again, R"({"evt":"beat","pos":6,"bpm":100})");
    runUntil([&] { return server->beats() == 2; });
    EXPECT_TRUE(server->state().playing);
}

TEST_F(Os2lServerTest, OnlyTheLatestSenderDrivesTheBeats) {
    const UniqueFd first = connectSender();
    runUntil([&] { return server->senders() == 1; });
    const UniqueFd second = connectSender();
    runUntil([&] { return server->senders() == 2; });
    send(first, R"({"evt":"beat","pos":1,"bpm":90})");
    send(second, R"({"evt":"beat","pos":9,"bpm":140})");
    runUntil([&] { return server->beats() == 1; });
    EXPECT_DOUBLE_EQ(*server->bpm(), 140.0);
    // The first one leaving does not stop the second's beats.
    ::shutdown(first.get(), SHUT_RDWR);
    runUntil([&] { return server->senders() == 1; });
    EXPECT_TRUE(server->state().playing);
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
