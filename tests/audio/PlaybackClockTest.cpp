#include "PlaybackClock.h"

#include <gtest/gtest.h>

namespace zrv {
namespace {

MonoTime at(std::int64_t us) {
    return MonoTime{Micros{us}};
}

TEST(PlaybackClockTest, HeardFrameIsWrittenMinusLatencyMovingOnInRealTime) {
    PlaybackClock clock;
    clock.wrote(44100, Micros{50'000}, at(1'000'000), 44100); // 1 s written, 50 ms still queued
    EXPECT_EQ(clock.heardFrame(at(1'000'000)), 44100 - 2205);
    EXPECT_EQ(clock.heardFrame(at(1'020'000)), 44100 - 2205 + 882);
    EXPECT_EQ(clock.heardFrame(at(1'050'000)), 44100);
}

TEST(PlaybackClockTest, NothingIsHeardBeforeTheFirstWriteWhenStoppedOrWhenTheOutputRanDry) {
    PlaybackClock clock;
    EXPECT_EQ(clock.heardFrame(at(0)), std::nullopt);
    clock.wrote(4800, Micros{100'000}, at(0), 48000);
    // An output that takes no more for a long while (not started, or stalled): what was
    // written has been heard by now, and the last window must not go on sounding.
    EXPECT_EQ(clock.heardFrame(at(100'000)), 4800);
    EXPECT_EQ(clock.heardFrame(at(2'000'000)), std::nullopt);
    clock.wrote(9600, Micros{100'000}, at(2'000'000), 48000);
    EXPECT_EQ(clock.heardFrame(at(2'000'000)), 4800);
    clock.stop();
    EXPECT_EQ(clock.heardFrame(at(2'010'000)), std::nullopt);
    clock.wrote(10080, Micros{10'000}, at(6'000'000), 48000);
    EXPECT_EQ(clock.heardFrame(at(6'000'000)), 10080 - 480);
}

} // namespace
} // namespace zrv
