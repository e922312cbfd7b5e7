#include "OscEndpoint.h"
#include "OscSubscribers.h"

#include <gtest/gtest.h>

namespace zrv {
namespace {

TEST(OscEndpointTest, APortAloneIsThisMachineOnly) {
    const struct {
        const char* text;
        std::uint32_t address;
        std::uint16_t port;
    } cases[] = {
        {"9000", OscEndpoint::kLoopback, 9000},
        {"0", OscEndpoint::kLoopback, 0},
        {"192.168.1.10:8000", 0xc0a8010a, 8000},
        {"0.0.0.0:9000", 0, 9000},
    };
    for (const auto& c : cases) {
        const auto parsed = OscEndpoint::parse(c.text);
        ASSERT_TRUE(parsed.endpoint) << c.text << ": " << parsed.error;
        EXPECT_EQ(*parsed.endpoint, (OscEndpoint{c.address, c.port})) << c.text;
    }
    EXPECT_EQ((OscEndpoint{0xc0a8010a, 8000}).text(), "192.168.1.10:8000");
}

TEST(OscEndpointTest, MistakesAreOneSentence) {
    for (const char* text : {"", "x", "65536", "-1", "9000:", ":9000", "tablet:9000",
                             "192.168.1:9000", "::1:9000", "9000 "}) {
        const auto parsed = OscEndpoint::parse(text);
        EXPECT_FALSE(parsed.endpoint) << text;
        EXPECT_EQ(parsed.error.rfind("Bad --osc \"", 0), 0u) << parsed.error;
        EXPECT_EQ(parsed.error.back(), '.');
    }
}

TEST(OscSubscribersTest, TheOldestSubscriptionMakesRoom) {
    OscSubscribers subscribers;
    const auto peer = [](int n) {
        return OscEndpoint{OscEndpoint::kLoopback, static_cast<std::uint16_t>(9000 + n)};
    };
    for (int n = 0; n < int(OscSubscribers::kMax); ++n) {
        const auto added = subscribers.subscribe(peer(n));
        EXPECT_TRUE(added.isNew);
        EXPECT_FALSE(added.dropped);
    }
    // Subscribing again renews: peer 0 is now the newest.
    EXPECT_FALSE(subscribers.subscribe(peer(0)).isNew);
    const auto added = subscribers.subscribe(peer(100));
    EXPECT_TRUE(added.isNew);
    EXPECT_EQ(added.dropped, peer(1));
    EXPECT_EQ(subscribers.peers().size(), OscSubscribers::kMax);
    EXPECT_EQ(subscribers.peers().back(), peer(100));

    EXPECT_TRUE(subscribers.unsubscribe(peer(0)));
    EXPECT_FALSE(subscribers.unsubscribe(peer(0)));
    EXPECT_EQ(subscribers.peers().size(), OscSubscribers::kMax - 1);
}

} // namespace
} // namespace zrv
