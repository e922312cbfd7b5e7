#include "ControlMessage.h"
#include "EndpointLocation.h"
#include "LinkNames.h"
#include "RuntimeDir.h"
#include "UnixAddress.h"
#include "WindowEndpoint.h"
#include "WindowMessaging.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace zrv {
namespace {

std::vector<std::byte> bytes(std::string_view text) {
    std::vector<std::byte> out;
    for (char c : text)
        out.push_back(static_cast<std::byte>(c));
    return out;
}

TEST(ControlMessage, CommandsAndTimedBeatsReadBackFromTheWire) {
    const ControlMessage cases[] = {
        ControlMessage::command("press blackout"),
        ControlMessage::command(std::string(ControlMessage::kMaxText, 'x')),
        ControlMessage::timedBeat(0),
        ControlMessage::timedBeat(123'456'789'012),
        ControlMessage::timedBeat(-5),
    };
    for (const auto& c : cases) {
        const auto wire = c.toWire();
        EXPECT_TRUE(ControlMessage::isControl(wire));
        EXPECT_EQ(ControlMessage::fromWire(wire), c) << c.text << c.dueUs;
    }
    // The due time is little-endian microseconds after the five header bytes.
    const auto wire = ControlMessage::timedBeat(0x0102).toWire();
    ASSERT_EQ(wire.size(), 13u);
    EXPECT_EQ(wire[4], std::byte{'T'});
    EXPECT_EQ(wire[5], std::byte{0x02});
    EXPECT_EQ(wire[6], std::byte{0x01});
}

TEST(ControlMessage, MalformedDatagramsAreNone) {
    const std::string header("ZRV\x01", 4);
    const std::vector<std::vector<std::byte>> cases = {
        bytes(header),                                        // no kind
        bytes(header + "C"),                                  // empty command
        bytes(header + "Cprogram\n7"),                        // a control character
        bytes(header + "C\xff"),                              // not ASCII
        bytes(header + "C" + std::string(201, 'x')),          // too long
        bytes(header + "T1234567"),                           // 7 bytes of time
        bytes(header + "T123456789"),                         // 9
        bytes(header + "Xpress blackout"),                    // unknown kind
        bytes(std::string("ZRV\x02", 4) + "Cpress blackout"), // another version
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ControlMessage::fromWire(c)) << c.size();
}

// Commands, timed beats and window messages share the endpoint, in order; anything
// malformed is dropped and counted, and nothing of it reaches either callback.
TEST(ControlMessage, TheEndpointDeliversThemBesideWindowMessagesInOrder) {
    test::RuntimeDir runtime;
    WindowEndpoint endpoint(kControllerWindowTitle, [](const std::string&) {});
    ASSERT_TRUE(endpoint.receiving());
    const auto desk = FindWindow(kControllerWindowTitle);
    ASSERT_TRUE(desk);

    const std::string header("ZRV\x01", 4);
    const std::vector<std::vector<std::byte>> sent = {
        ControlMessage::command("program 7").toWire(),
        bytes(header + "Cbad\x01"),
        [] {
            const auto w = WindowMessage{0xC001, 1, 1}.toWire();
            return std::vector<std::byte>(w.begin(), w.end());
        }(),
        bytes(header + "C" + std::string(1000, 'x')),
        ControlMessage::timedBeat(42).toWire(),
        // 12 bytes that start as a control message are one, not a window message.
        ControlMessage::command("speed 5").toWire(),
    };
    for (const auto& d : sent)
        ASSERT_TRUE(PostDatagram(*desk, d));

    std::vector<std::string> got;
    while (got.size() < 4) {
        pollfd ready{endpoint.fd(), POLLIN, 0};
        if (::poll(&ready, 1, 5000) <= 0)
            break; // a safety net against a hang, not a timing check
        endpoint.readPending(
            [&](const WindowMessage& m) { got.push_back("window " + std::to_string(m.message)); },
            [&](const ControlMessage& c) {
                got.push_back(c.kind == ControlMessage::Kind::TimedBeat
                                  ? "beat at " + std::to_string(c.dueUs)
                                  : "command " + c.text);
            });
    }
    EXPECT_EQ(got, (std::vector<std::string>{"command program 7", "window 49153", "beat at 42",
                                             "command speed 5"}));
    EXPECT_EQ(endpoint.dropped(), 2u);
}

} // namespace
} // namespace zrv
