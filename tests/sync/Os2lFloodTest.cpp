#include <Os2lFlood.h>
#include <RuntimeDir.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace zrv {
namespace {

// zrvsync as it runs, with 64 descriptors (where 57 idle connections once left no beat
// posted, and one more spun a core), flooded with idle connections while one sender plays.
TEST(Os2lFlood, IdleConnectionsNeitherStarveTheBeatsNorSpinTheRun) {
    const test::RuntimeDir runtime;
    test::Os2lFlood flood;
    flood.descriptorLimit = 64;
    flood.idle = 200;
    flood.beats = 8;
    flood.period = Millis(200);
    const auto figures = flood.run();
    ASSERT_TRUE(figures.ran);
    EXPECT_TRUE(figures.senderConnected);
    // Each beat once, and the one its steady beats vouch for; one may fall late on a busy
    // machine.
    EXPECT_GE(figures.posts, flood.beats - 1);
    EXPECT_LE(figures.posts, flood.beats + 1);
    EXPECT_LT(figures.cpuShare, 0.2);
    // Waiting on the port, the bound reached, the sender driving: nothing per connection.
    EXPECT_LE(figures.said.size(), 3u) << ::testing::PrintToString(figures.said);
    EXPECT_EQ(figures.exitStatus, 0);
}

} // namespace
} // namespace zrv
