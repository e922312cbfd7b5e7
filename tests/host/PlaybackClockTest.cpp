#include "PlaybackClock.h"

#include <gtest/gtest.h>

namespace zrv {
namespace {

TEST(PlaybackClockTest, HeardFrameIsWrittenMinusLatencyMovingOnInRealTime) {
    PlaybackClock clock;
    clock.wrote(44100, 50'000, 1'000'000, 44100); // 1 s written, 50 ms still queued
    EXPECT_EQ(clock.heardFrame(1'000'000), 44100 - 2205);
    EXPECT_EQ(clock.heardFrame(1'020'000), 44100 - 2205 + 882);
    EXPECT_EQ(clock.heardFrame(1'050'000), 44100);
}

TEST(PlaybackClockTest, NothingIsHeardBeforeTheFirstWriteWhenStoppedOrWhenTheOutputRanDry) {
    PlaybackClock clock;
    EXPECT_EQ(clock.heardFrame(0), std::nullopt);
    clock.wrote(4800, 100'000, 0, 48000);
    // An output that takes no more for a long while (not started, or stalled): what was
    // written has been heard by now, and the last window must not go on sounding.
    EXPECT_EQ(clock.heardFrame(100'000), 4800);
    EXPECT_EQ(clock.heardFrame(2'000'000), std::nullopt);
    clock.wrote(9600, 100'000, 2'000'000, 48000);
    EXPECT_EQ(clock.heardFrame(2'000'000), 4800);
    clock.stop();
    EXPECT_EQ(clock.heardFrame(2'010'000), std::nullopt);
    clock.wrote(10080, 10'000, 6'000'000, 48000);
    EXPECT_EQ(clock.heardFrame(6'000'000), 10080 - 480);
}

} // namespace
} // namespace zrv
