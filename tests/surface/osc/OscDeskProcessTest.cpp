// zrvdesk itself with --osc, on an offscreen display, driven by oscsend and oscsendfile and
// watched through its port trace and an oscdump subscriber.
#include "OscPeers.h"
#include "RuntimeDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace zrv {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::linesOf;
using test::OscDump;
using test::TempDir;

class OscDeskProcessTest : public ::testing::Test {
public:
    test::RuntimeDir runtime;
    TempDir dir;
    std::string trace = dir.file("trace");
    std::string err = dir.file("desk.err");

    std::unique_ptr<ChildProcess> startDesk(int oscPort) {
        auto desk = std::make_unique<ChildProcess>(
            ZRVDESK,
            std::vector<std::string>{"--output", "trace:" + trace, "--osc",
                                     std::to_string(oscPort)},
            std::map<std::string, std::string>{{"QT_QPA_PLATFORM", "offscreen"}}, err);
        // Its first write darkens the port.
        EXPECT_TRUE(test::waitUntil([&] { return traced() >= 1; }, 20s));
        return desk;
    }
    std::size_t traced() const { return linesOf(trace).size(); }
    // What the desk says, not what Qt's offscreen platform does.
    std::vector<std::string> said() const {
        std::vector<std::string> lines;
        for (const std::string& line : linesOf(err))
            if (line.rfind("zrvdesk: ", 0) == 0)
                lines.push_back(line);
        return lines;
    }
    bool send(int port, const std::vector<std::string>& message) {
        return test::oscsend(port, message, dir);
    }
};

// 100 000 messages as fast as oscsendfile sends them and garbage between them: every beat
// is one step, nothing else steps, and the desk says one sentence.
TEST_F(OscDeskProcessTest, AFloodIsCarriedOutInFullWithOneSentence) {
    const int port = test::freeUdpPort();
    auto desk = startDesk(port);
    OscDump tablet(dir);
    ASSERT_TRUE(tablet.ready());
    ASSERT_TRUE(send(port, {"/zrv/subscribe", "i", std::to_string(tablet.port())}));
    ASSERT_TRUE(send(port, {"/zrv/follow"}));
    // The feedback comes after the desk has carried the command out.
    ASSERT_TRUE(tablet.waitFor("/zrv/audio i 3"));
    const std::size_t before = traced();

    const std::string flood = dir.file("flood");
    std::size_t beats = 0;
    {
        std::ofstream out(flood);
        for (int i = 0; i < 100'000; ++i) {
            char tag[32];
            std::snprintf(tag, sizeof tag, "eee00000.%08x ", i);
            out << tag
                << (i % 10 == 3   ? "/zrv/program i 99\n"
                    : i % 10 == 7 ? "/zrv/unknown f 1.0\n"
                                  : "/zrv/beat i 1\n");
            beats += i % 10 != 3 && i % 10 != 7;
        }
    }
    ChildProcess sender("oscsendfile", {"127.0.0.1", std::to_string(port), flood, "1000"}, {},
                        dir.file("oscsendfile.err"));
    test::RawSender raw;
    for (int i = 0; i < 1000; ++i)
        raw.send(port, i % 2 ? "garbage!" : std::string("#bundle\0\0\0", 10));
    ASSERT_EQ(sender.waitForExit(60), 0);
    // A last command, in order behind the flood: once its feedback is back, all of it ran.
    ASSERT_TRUE(send(port, {"/zrv/program", "i", "2"}));
    ASSERT_TRUE(test::waitUntil([&] { return tablet.has("/zrv/program i 2"); }, 60s));
    const std::size_t stepped = traced() - before;
    EXPECT_EQ(stepped, beats); // the program change waits for the next beat to show

    desk->signal(SIGTERM);
    ASSERT_EQ(desk->waitForExit(30), 0);
    const auto told = said();
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    EXPECT_EQ(told[0].rfind("zrvdesk: An OSC message from 127.0.0.1:", 0), 0u) << told[0];
    EXPECT_EQ(linesOf(trace).back().substr(linesOf(trace).back().find(' ') + 1), "888 0");
}

// Another program on the port: the desk says so and plays on, its window and beats intact.
TEST_F(OscDeskProcessTest, APortInUseIsToldAndTheDeskPlaysOn) {
    OscDump other(dir, "other");
    ASSERT_TRUE(other.ready());
    auto desk = startDesk(other.port());
    ASSERT_TRUE(test::waitUntil([&] { return !said().empty(); }, 20s));
    EXPECT_EQ(said(),
              std::vector<std::string>{
                  "zrvdesk: Cannot listen for OSC on 127.0.0.1:" + std::to_string(other.port()) +
                  ": another program (or another desk) has that port."});
    EXPECT_TRUE(desk->running());
    desk->signal(SIGTERM);
    EXPECT_EQ(desk->waitForExit(30), 0);
}

} // namespace
} // namespace zrv
