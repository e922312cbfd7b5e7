#include "TempoRegulator.h"
#include "BeatDetector.h"
#include "FakeDesk.h"
#include "FakePanel.h"

#include <VirtualClock.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

using namespace std::chrono_literals;

using zrv::TempoRegulator;

struct RegulationCase {
    int threshold;
    int beats;
    int desired;
    int step;
    int expected;
};

class RegulationTableTest : public testing::TestWithParam<RegulationCase> {};

TEST_P(RegulationTableTest, MovesTheThresholdTowardsTheDesiredTempo) {
    const RegulationCase& c = GetParam();
    EXPECT_EQ(TempoRegulator::nextThreshold(static_cast<std::uint8_t>(c.threshold), c.beats,
                                            c.desired, c.step),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, RegulationTableTest,
                         testing::Values(
                             // 60 per minute (one beat a second), step 1.
                             RegulationCase{100, 0, 1, 1, 99}, RegulationCase{100, 1, 1, 1, 100},
                             RegulationCase{100, 2, 1, 1, 101}, RegulationCase{100, 3, 1, 1, 101},
                             RegulationCase{100, 4, 1, 1, 102}, RegulationCase{100, 10, 1, 1, 102},
                             // 420 per minute (seven a second), step 3.
                             RegulationCase{100, 0, 7, 3, 94}, RegulationCase{100, 4, 7, 3, 94},
                             RegulationCase{100, 5, 7, 3, 97}, RegulationCase{100, 6, 7, 3, 97},
                             RegulationCase{100, 7, 7, 3, 100}, RegulationCase{100, 8, 7, 3, 103},
                             RegulationCase{100, 9, 7, 3, 103}, RegulationCase{100, 10, 7, 3, 106},
                             // Clamped to 8..250, never wrapped around the 8 bits.
                             RegulationCase{250, 4, 1, 3, 250}, RegulationCase{248, 10, 1, 5, 250},
                             RegulationCase{8, 0, 7, 5, 8}, RegulationCase{12, 0, 7, 5, 8},
                             RegulationCase{3, 0, 7, 5, 8}, RegulationCase{0, 0, 1, 1, 8},
                             RegulationCase{0, 1, 1, 1, 8}, RegulationCase{255, 1, 1, 1, 250}));

class TempoRegulatorTest : public testing::Test {
protected:
    zrv::VirtualClock clock;
    FakeDesk desk;
    FakePanel panel;
    zrv::BeatDetector detector{clock, desk, panel};
    TempoRegulator regulator{clock, detector, panel};
};

TEST_F(TempoRegulatorTest, LoadedAndNeverStartedTheThresholdSinksToItsFloor) {
    clock.advance(999'999us);
    EXPECT_EQ(panel.measuredTempo, "000");
    EXPECT_EQ(detector.threshold(), 0);
    clock.advance(1us);
    EXPECT_EQ(panel.measuredTempo, "0");
    EXPECT_EQ(detector.threshold(), 8);
    clock.advance(5000ms);
    EXPECT_EQ(detector.threshold(), 8);
    detector.start();
    EXPECT_EQ(detector.threshold(), 125);
}

TEST_F(TempoRegulatorTest, ShowsTheSecondsBeatsPerMinuteAndStartsCountingAgain) {
    detector.start();
    panel.desiredBpm = 120; // two a second
    panel.step = 4;
    std::array<std::uint8_t, VIS_SPECTRUM_BINS> loud{};
    loud[1] = 255;
    for (int beat = 0; beat < 3; ++beat) {
        detector.checkBand(loud);
        clock.advance(300ms);
    }
    ASSERT_EQ(detector.beatCount(), 3);
    clock.advance(100ms); // the tick at 1000 ms
    EXPECT_EQ(panel.measuredTempo, "180");
    EXPECT_EQ(detector.threshold(), 129);
    EXPECT_EQ(detector.beatCount(), 0);

    clock.advance(1000ms); // a second without beats
    EXPECT_EQ(panel.measuredTempo, "0");
    EXPECT_EQ(detector.threshold(), 125);
}

} // namespace
