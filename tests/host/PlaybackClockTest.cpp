#include "PlaybackClock.h"

#include <gtest/gtest.h>

namespace zrv {
namespace {

TEST(PlaybackClockTest, HeardFrameIsWrittenMinusLatencyMovingOnInRealTime) {
    PlaybackClock clock;
    clock.wrote(44100, 50'000, 1'000'000, 44100); // 1 s written, 50 ms still queued
    EXPECT_EQ(clock.heardFrame(1'000'000), 44100 - 2205);
    EXPECT_EQ(clock.heardFrame(1'020'000), 44100 - 2205 + 882);
    // Never past what was written, however long the next write takes.
    EXPECT_EQ(clock.heardFrame(2'000'000), 44100);
}

TEST(PlaybackClockTest, FreezeHoldsThePositionUntilTheNextWrite) {
    PlaybackClock clock;
    clock.wrote(48000, 100'000, 0, 48000);
    clock.freeze(50'000); // paused half-way through the queued audio
    EXPECT_EQ(clock.heardFrame(50'000), 48000 - 4800 + 2400);
    EXPECT_EQ(clock.heardFrame(5'000'000), 48000 - 4800 + 2400);
    clock.wrote(48480, 10'000, 6'000'000, 48000);
    EXPECT_EQ(clock.heardFrame(6'000'000), 48480 - 480);
}

} // namespace
} // namespace zrv
