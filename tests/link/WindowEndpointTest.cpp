/*
 * Tests the socket behind a window title from both ends: a WindowEndpoint binds it and reads,
 * while FindWindow and PostMessage look it up and send. Both sides derive the path from
 * XDG_RUNTIME_DIR, which the fixture points at a temporary directory, so they meet there. Besides
 * plain delivery the tests cover who may own the path, what happens when the queue is full, and
 * the failures that leave an endpoint not receiving with a single report.
 */
#include "WindowEndpoint.h"
#include "LinkNames.h"
#include "RuntimeDir.h"
#include "UniqueFd.h"
#include "UnixAddress.h"
#include "WindowMessaging.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace zrv {
namespace {

using test::RuntimeDir;

using namespace std::chrono_literals;

constexpr const char* kTitle = kControllerWindowTitle;

class WindowEndpointTest : public ::testing::Test {
protected:
    // The sink holds a pointer to the fixture, which outlives the endpoints local to a test.
    ReportSink sink() {
        return [this](const std::string& line) { reports.push_back(line); };
    }
    std::string endpointPath() const {
        // The title is a fixed, ordinary name, so there is a path to dereference.
        return *EndpointLocation::fromEnvironment().socketPath(kTitle);
    }
    // Reads from the endpoint until `count` messages have come or nothing more arrives.
    static std::vector<WindowMessage> receive(WindowEndpoint& endpoint, std::size_t count) {
        // One readPending may hand over several messages, so the result can be longer than count;
        // it is shorter if poll fails or waits 5 seconds in vain.
        std::vector<WindowMessage> got;
        while (got.size() < count) {
            pollfd ready{endpoint.fd(), POLLIN, 0};
            if (::poll(&ready, 1, 5000) <= 0) {
                break; // a safety net against a hang, not a timing check
            }
            endpoint.readPending([&](const WindowMessage& m) { got.push_back(m); });
        }
        return got;
    }
    static std::vector<WindowMessage> drain(WindowEndpoint& endpoint) {
        // Unlike receive this never waits: it takes what is queued now, which may be nothing.
        std::vector<WindowMessage> got;
        endpoint.readPending([&](const WindowMessage& m) { got.push_back(m); });
        return got;
    }
    // A socket left behind by a desk that died: bound once, closed, file still there.
    void leaveStaleSocket() const {
        // create_directories leaves modes to the umask, and an endpoint refuses directories open
        // to others, so both are narrowed to 0700 here.
        std::filesystem::create_directories(std::filesystem::path(endpointPath()).parent_path());
        ::chmod((runtime.path() + "/zrv").c_str(), 0700);
        ::chmod((runtime.path() + "/zrv/windows").c_str(), 0700);
        // Closing a bound Unix socket does not remove its file, which is what leaves the stale one
        // behind.
        UniqueFd dead(::socket(AF_UNIX, SOCK_DGRAM, 0));
        const auto address = UnixAddress::fromPath(endpointPath());
        ASSERT_EQ(::bind(dead.get(), address->get(), address->size()), 0);
    }

    RuntimeDir runtime;
    std::vector<std::string> reports;
};

TEST(WindowMessage, TravelsAsThreeLittleEndianWords) {
    // The values make each byte's place visible: 0x04030201 must go out as 1, 2, 3, 4 and 0xC0DE
    // as DE C0 00 00.
    const WindowMessage message{0xC0DE, 0x04030201, 0xFFFFFFFF};
    const auto wire = message.toWire();
    const unsigned expected[12] = {0xDE, 0xC0, 0, 0, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF};
    for (std::size_t i = 0; i < wire.size(); ++i) {
        EXPECT_EQ(std::to_integer<unsigned>(wire[i]), expected[i]) << "byte " << i;
    }
    EXPECT_EQ(WindowMessage::fromWire(wire), message);
}

TEST_F(WindowEndpointTest, PostedMessagesArriveWithTheirValues) {
    WindowEndpoint endpoint(kTitle, sink());
    ASSERT_TRUE(endpoint.receiving());
    EXPECT_EQ(endpoint.path(), endpointPath());

    const auto window = FindWindow(kTitle);
    ASSERT_TRUE(window);
    PostMessage(*window, 0xC123, 1, 1);
    // Large values in each field would show a word that was narrowed or swapped on the way.
    PostMessage(*window, 0xFFFF, 0x01020304, 0xFFFFFFFF);

    const auto got = receive(endpoint, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (WindowMessage{0xC123, 1, 1}));
    EXPECT_EQ(got[1], (WindowMessage{0xFFFF, 0x01020304, 0xFFFFFFFF}));
    EXPECT_TRUE(reports.empty());
}

TEST_F(WindowEndpointTest, NoWindowWithoutALiveEndpoint) {
    EXPECT_FALSE(FindWindow(kTitle)) << "nothing there";
    leaveStaleSocket();
    // The file exists but nobody is bound to it, so finding a window takes more than a file at the
    // path.
    EXPECT_FALSE(FindWindow(kTitle)) << "a socket file nobody is bound to";
    {
        WindowEndpoint other("Some Other Window", sink());
        EXPECT_FALSE(FindWindow(kTitle)) << "another title";
    }
}

TEST_F(WindowEndpointTest, StaleSocketIsReplaced) {
    leaveStaleSocket();
    WindowEndpoint endpoint(kTitle, sink());
    ASSERT_TRUE(endpoint.receiving());
    // Replacing a dead socket is routine and is not reported.
    EXPECT_TRUE(reports.empty());
    const auto window = FindWindow(kTitle);
    ASSERT_TRUE(window);
    PostMessage(*window, 7, 1, 1);
    EXPECT_EQ(receive(endpoint, 1).size(), 1u);
}

TEST_F(WindowEndpointTest, LiveEndpointIsNotStolen) {
    WindowEndpoint first(kTitle, sink());
    ASSERT_TRUE(first.receiving());
    {
        WindowEndpoint second(kTitle, sink());
        EXPECT_FALSE(second.receiving());
        EXPECT_EQ(second.fd(), -1);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports.front(),
                  "Another ZRV-1200 Lighting Desk is already running; this one will not receive "
                  "beats.");
        // Reading from an endpoint that has no socket must simply do nothing.
        second.readPending([](const WindowMessage&) { ADD_FAILURE() << "nothing to read"; });
    }
    // The second desk closing must not take the first one's endpoint with it.
    const auto window = FindWindow(kTitle);
    ASSERT_TRUE(window);
    PostMessage(*window, 9, 1, 1);
    EXPECT_EQ(receive(first, 1), (std::vector<WindowMessage>{{9, 1, 1}}));
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(WindowEndpointTest, DestructionRemovesOnlyItsOwnSocket) {
    {
        WindowEndpoint endpoint(kTitle, sink());
        ASSERT_TRUE(std::filesystem::exists(endpointPath()));
    }
    EXPECT_FALSE(std::filesystem::exists(endpointPath()));

    // Declared outside the block so that it stays bound after the endpoint below is gone.
    UniqueFd newcomer(::socket(AF_UNIX, SOCK_DGRAM, 0));
    {
        WindowEndpoint endpoint(kTitle, sink());
        // Someone else has since put their own socket at the path.
        ::unlink(endpointPath().c_str());
        const auto address = UnixAddress::fromPath(endpointPath());
        ASSERT_EQ(::bind(newcomer.get(), address->get(), address->size()), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(endpointPath()));
    // The file alone could be stale; finding the window shows the newcomer is still reachable
    // through it.
    EXPECT_TRUE(FindWindow(kTitle));
}

TEST_F(WindowEndpointTest, ABurstArrivesWholeAndInOrder) {
    WindowEndpoint endpoint(kTitle, sink());
    ASSERT_TRUE(endpoint.receiving());
    constexpr std::uint32_t kBurst = 500;
    std::uint32_t sent = 0;
    // Sending needs its own thread: the queue may fill before 500 messages are in, and the sender
    // then waits for the reader below to make room.
    std::thread sender([&] {
        for (std::uint32_t i = 0; i < kBurst; ++i) {
            const auto window = FindWindow(kTitle);
            if (window && PostMessageWaiting(*window, 0xC000, i, 1, 5000ms)) {
                ++sent;
            }
        }
    });
    const auto got = receive(endpoint, kBurst);
    // sent is written by the other thread without a lock, so it is read only after the join.
    sender.join();
    EXPECT_EQ(sent, kBurst);
    ASSERT_EQ(got.size(), kBurst);
    for (std::uint32_t i = 0; i < kBurst; ++i) {
        EXPECT_EQ(got[i], (WindowMessage{0xC000, i, 1})) << i;
    }
}

TEST_F(WindowEndpointTest, PostingToABusyWindowNeverWaits) {
    WindowEndpoint endpoint(kTitle, sink());
    const auto window = FindWindow(kTitle);
    ASSERT_TRUE(window);
    // Nobody reads meanwhile; a blocking send would hang here once the queue is full.
    for (std::uint32_t i = 0; i < 2000; ++i) {
        // Once the queue is full, further messages are dropped without an error to the caller.
        PostMessage(*window, 1, i, 0);
    }
    const auto got = drain(endpoint);
    // How many fit depends on the system, so just a non-empty result is required. Numbering from 0
    // without gaps shows that the newest were dropped: had the oldest gone, got[0] would not carry
    // 0.
    ASSERT_FALSE(got.empty());
    for (std::uint32_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].wParam, i) << "what arrives is the oldest, in order";
    }
}

TEST_F(WindowEndpointTest, DatagramsOfAnyOtherSizeAreIgnored) {
    WindowEndpoint endpoint(kTitle, sink());
    UniqueFd raw(::socket(AF_UNIX, SOCK_DGRAM, 0));
    const auto address = UnixAddress::fromPath(endpointPath());
    // A raw socket is used because PostMessage sends nothing but whole messages.
    ASSERT_EQ(::connect(raw.get(), address->get(), address->size()), 0);
    const auto good = [](std::uint32_t n) { return WindowMessage{n, 1, 1}.toWire(); };
    const std::byte junk[100]{};
    const auto first = good(1);
    // Sizes 11 and 13 lie on either side of the valid 12, so a short datagram must not be padded
    // nor a long one cut to fit. An empty datagram is legal and must not be taken for the end of
    // the input.
    const std::pair<const void*, std::size_t> datagrams[] = {
        {junk, 11}, {first.data(), 12}, {junk, 13}, {junk, 0}, {junk, 100},
    };
    for (const auto& [data, size] : datagrams) {
        // These sends block and nobody reads yet, so the six datagrams together must fit in the
        // queue.
        ASSERT_EQ(::send(raw.get(), data, size, 0), static_cast<ssize_t>(size));
    }
    const auto second = good(2);
    // A valid message after the junk shows that reading went on past it.
    ASSERT_EQ(::send(raw.get(), second.data(), second.size(), 0), 12);

    EXPECT_EQ(receive(endpoint, 2), (std::vector<WindowMessage>{{1, 1, 1}, {2, 1, 1}}));
    EXPECT_TRUE(drain(endpoint).empty());
}

TEST_F(WindowEndpointTest, UnsafeDirectoryIsReportedOnceAndNothingIsReceived) {
    ::mkdir(runtime.file("zrv").c_str(), 0755);
    ::chmod(runtime.file("zrv").c_str(), 0755);
    WindowEndpoint endpoint(kTitle, sink());
    EXPECT_FALSE(endpoint.receiving());
    ASSERT_EQ(reports.size(), 1u);
    // The report has to name the directory at fault and the command that puts it right.
    EXPECT_NE(reports.front().find(runtime.file("zrv")), std::string::npos) << reports.front();
    EXPECT_NE(reports.front().find("chmod 700"), std::string::npos) << reports.front();
    EXPECT_FALSE(std::filesystem::exists(runtime.file("zrv/windows")));
    EXPECT_FALSE(FindWindow(kTitle));
}

TEST_F(WindowEndpointTest, TooLongAPathIsAnErrorNotATruncation) {
    // Linux allows 108 bytes for a socket path. A runtime directory such as /tmp/zrv-link-XXXXXX
    // has 20, so with the slash and 90 letters the path is at 111 before "/zrv/windows" and the
    // title are added.
    const std::string deep = runtime.file(std::string(90, 'd'));
    ::mkdir(deep.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    WindowEndpoint endpoint(kTitle, sink());
    EXPECT_FALSE(endpoint.receiving());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports.front().find("longer than a socket address allows"), std::string::npos)
        << reports.front();
    // is_empty throws if the directory is missing, so this also shows that the directories were
    // made and just the socket was not.
    EXPECT_TRUE(std::filesystem::is_empty(deep + "/zrv/windows")) << "no shortened socket either";
    EXPECT_FALSE(FindWindow(kTitle));
}

} // namespace
} // namespace zrv
