// Beats from the detector to a desk window over the real beat link.
#include "BeatDetector.h"
#include "FakePanel.h"
#include "RuntimeDir.h"

#include <DeskBeatSender.h>
#include <LinkNames.h>
#include <RegisterWindowMessage.h>
#include <VirtualClock.h>
#include <WindowEndpoint.h>
#include <WindowMessage.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sys/socket.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Every datagram waiting at the endpoint, as its raw bytes.
std::vector<std::vector<std::byte>> drain(const zrv::WindowEndpoint& desk) {
    std::vector<std::vector<std::byte>> datagrams;
    std::array<std::byte, 64> buffer{};
    for (;;) {
        const ssize_t size = ::recv(desk.fd(), buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (size < 0)
            break;
        datagrams.emplace_back(buffer.begin(), buffer.begin() + size);
    }
    return datagrams;
}

class BeatToDeskTest : public testing::Test {
protected:
    BeatToDeskTest() { detector.start(); }

    void loudSecond() {
        std::array<std::uint8_t, VIS_SPECTRUM_BINS> loud{};
        loud[2] = 255;
        for (int frame = 0; frame < 40; ++frame) {
            detector.checkBand(loud);
            clock.advance(25ms);
        }
    }

    zrv::test::RuntimeDir runtime; // before the sender: endpoints are found through XDG_RUNTIME_DIR
    zrv::VirtualClock clock;
    zrv::DeskBeatSender sender;
    FakePanel panel;
    zrv::BeatDetector detector{clock, sender, panel};
};

TEST_F(BeatToDeskTest, EachReportedBeatIsOneTwelveByteDatagram) {
    zrv::WindowEndpoint desk(zrv::kControllerWindowTitle, [](const std::string&) {});
    ASSERT_TRUE(desk.receiving());
    loudSecond();
    ASSERT_EQ(detector.beatCount(), 10);

    const auto datagrams = drain(desk);
    ASSERT_EQ(datagrams.size(), 10u);
    const zrv::WindowMessage beat{zrv::RegisterWindowMessage("Velmor Lighting"), 1, 1};
    for (const auto& datagram : datagrams) {
        ASSERT_EQ(datagram.size(), 12u);
        EXPECT_EQ(zrv::WindowMessage::fromWire(datagram), beat);
    }
    EXPECT_EQ(std::count(panel.lampChanges.begin(), panel.lampChanges.end(), true), 10);
}

TEST_F(BeatToDeskTest, NoDeskNothingIsSentAndTheLampStaysDark) {
    loudSecond();
    EXPECT_EQ(detector.beatCount(), 10);
    EXPECT_EQ(std::count(panel.lampChanges.begin(), panel.lampChanges.end(), true), 0);

    // A desk started meanwhile gets the next beat.
    zrv::WindowEndpoint desk(zrv::kControllerWindowTitle, [](const std::string&) {});
    loudSecond();
    EXPECT_EQ(drain(desk).size(), 10u);
}

TEST_F(BeatToDeskTest, AWindowWithAnotherTitleGetsNothing) {
    zrv::WindowEndpoint other("ZRV-1200 Lighting Desk 2", [](const std::string&) {});
    ASSERT_TRUE(other.receiving());
    loudSecond();
    EXPECT_TRUE(drain(other).empty());
}

} // namespace
