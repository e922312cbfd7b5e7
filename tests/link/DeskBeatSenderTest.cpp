#include "DeskBeatSender.h"
#include "ForkedChild.h"
#include "LinkNames.h"
#include "RegisterWindowMessage.h"
#include "RuntimeDir.h"
#include "WindowEndpoint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <poll.h>
#include <string>

namespace zrv {
namespace {

using test::ForkedChild;
using test::NoNewDescriptors;
using test::RuntimeDir;

class DeskBeatSenderTest : public ::testing::Test {
protected:
    void openDesk() {
        desk.emplace(kControllerWindowTitle, [](const std::string&) {});
        ASSERT_TRUE(desk->receiving());
    }
    // Beats that reached the desk until `count` have come or nothing more arrives.
    int received(int count) {
        int beats = 0;
        while (beats < count) {
            pollfd ready{desk->fd(), POLLIN, 0};
            if (::poll(&ready, 1, 5000) <= 0)
                break; // a safety net against a hang, not a timing check
            desk->readPending([&](const WindowMessage& m) {
                beats += m.message == RegisterWindowMessage(kBeatMessageName) ? 1 : 0;
            });
        }
        return beats;
    }

    RuntimeDir runtime;
    std::optional<WindowEndpoint> desk;
};

TEST_F(DeskBeatSenderTest, FollowsTheDeskThroughItsClosesAndRestarts) {
    DeskBeatSender sender;
    int found = 0;
    const auto beat = [&] { return sender.postBeat([&] { ++found; }); };

    EXPECT_FALSE(beat()) << "no desk yet";
    openDesk();
    EXPECT_TRUE(beat());
    EXPECT_TRUE(beat());
    EXPECT_EQ(received(2), 2);

    desk.reset();
    EXPECT_FALSE(beat()) << "the desk closed";
    openDesk();
    EXPECT_TRUE(beat()) << "the desk started again";
    EXPECT_EQ(received(1), 1);

    // Closed and started again between two beats: the kept socket leads nowhere now.
    desk.reset();
    openDesk();
    EXPECT_TRUE(beat());
    EXPECT_EQ(received(1), 1);
    EXPECT_EQ(found, 4);
}

TEST_F(DeskBeatSenderTest, APostOpensNoDescriptor) {
    openDesk();
    constexpr int kBeats = 20;
    // A program that has run out of descriptors (the OS2L server's senders took them) still
    // posts every beat once it has found the desk.
    ForkedChild child([] {
        // Waiting for room: the queue holds fewer beats than are sent here.
        DeskBeatSender sender(std::chrono::milliseconds(5000));
        if (sender.send() != DeskBeatSender::Outcome::Sent)
            return 2;
        const NoNewDescriptors none;
        if (!none.applied())
            return 3;
        for (int i = 1; i < kBeats; ++i)
            if (sender.send() != DeskBeatSender::Outcome::Sent)
                return 4;
        return 0;
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(received(kBeats), kBeats);
    EXPECT_EQ(child.wait(), 0);
}

} // namespace
} // namespace zrv
