#include "FrameInbox.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace zrv {
namespace {

// A player thread that calls Render as fast as it can while the panel's thread is busy:
// the frames waiting are bounded, and the ones the panel gets are the newest, in order.
TEST(FrameInboxTest, AnUnpacedPlayerLeavesOnlyTheNewestFramesWaiting) {
    std::vector<int> delivered;
    FrameInbox inbox(
        [&](const FrameInbox::Frame& frame) { delivered.push_back(frame[0] | frame[1] << 8); });
    constexpr int kPosted = 20'000;
    std::thread player([&] {
        for (int i = 0; i < kPosted; ++i) {
            FrameInbox::Frame frame{};
            frame[0] = static_cast<std::uint8_t>(i & 0xff);
            frame[1] = static_cast<std::uint8_t>(i >> 8);
            inbox.post(frame);
        }
    });
    player.join();
    QCoreApplication::processEvents();

    std::vector<int> newest;
    for (int i = kPosted - static_cast<int>(FrameInbox::kKeptFrames); i < kPosted; ++i)
        newest.push_back(i);
    EXPECT_EQ(delivered, newest);
}

} // namespace
} // namespace zrv
