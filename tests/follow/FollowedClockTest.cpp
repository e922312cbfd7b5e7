#include <FollowedClock.h>

#include <gtest/gtest.h>

namespace zrv {
namespace {

MonoTime at(long long micros) {
    return MonoTime(Micros(micros));
}

TEST(FollowedClockTest, StartsOnALockedBeatAndNumbersBeatsByTheirPlaceInTheBar) {
    FollowedClock clock;
    EXPECT_FALSE(clock.beat(at(0), 1, 120, false)); // not locked yet: nothing passed on
    EXPECT_FALSE(clock.state().playing);

    ASSERT_TRUE(clock.beat(at(500'000), 3, 120, true));
    const ClockState& state = clock.state();
    EXPECT_TRUE(state.playing);
    EXPECT_EQ(state.starts, 1u);
    EXPECT_EQ(state.timeline.anchorBeat, 2.0); // the third beat of the bar
    EXPECT_EQ(state.timeline.anchorTime, at(500'000));
    EXPECT_EQ(state.startBeat, 4.0); // a receiver starts on the next downbeat

    // The lock wavers: the clock goes on. The bar is unknown: simply the next beat.
    EXPECT_TRUE(clock.beat(at(1'000'000), 4, 121, false));
    EXPECT_TRUE(clock.beat(at(1'500'000), 0, 121, false));
    EXPECT_EQ(clock.state().timeline.anchorBeat, 4.0);
    EXPECT_EQ(clock.state().timeline.bpm, 121.0);
    // The downbeat moves back a beat: the numbers skip ahead to keep the place in the bar.
    EXPECT_TRUE(clock.beat(at(2'000'000), 1, 121, true));
    EXPECT_EQ(clock.state().timeline.anchorBeat, 8.0);
    EXPECT_EQ(clock.state().starts, 1u);
}

TEST(FollowedClockTest, StopsWhenTwoAndAHalfBeatsPassWithoutOneAndStartsAfresh) {
    FollowedClock clock;
    clock.beat(at(0), 1, 120, true);
    EXPECT_FALSE(clock.expire(at(1'200'000)));
    EXPECT_TRUE(clock.expire(at(1'250'000)));
    EXPECT_FALSE(clock.state().playing);
    EXPECT_FALSE(clock.expire(at(2'000'000))); // once

    EXPECT_FALSE(clock.beat(at(3'000'000), 2, 120, false));
    ASSERT_TRUE(clock.beat(at(3'500'000), 3, 120, true));
    EXPECT_EQ(clock.state().starts, 2u);
    EXPECT_EQ(clock.state().timeline.anchorBeat, 2.0);
}

} // namespace
} // namespace zrv
