#include "BeatScore.h"

#include <gtest/gtest.h>

namespace {

using zrv::bench::BeatScore;

struct Case {
    const char* what;
    std::vector<double> truth;
    std::vector<double> detected;
    std::size_t hits;
};

TEST(BeatScoreTest, CountsEachBeatAndEachDetectionOnceWithinTheTolerance) {
    const Case cases[] = {
        {"exact", {1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}, 3},
        {"late and early inside 70 ms", {1.0, 2.0}, {1.069, 1.931}, 2},
        {"just outside", {1.0, 2.0}, {1.071, 1.929}, 0},
        {"two detections for one beat", {1.0}, {0.99, 1.01}, 1},
        {"one detection between two close beats", {1.0, 1.1}, {1.05}, 1},
        {"unsorted detections", {1.0, 2.0}, {2.01, 1.01}, 2},
        // Greedy pairing to the nearest would take 1.06 for 1.0 and leave 1.12 without.
        {"earliest free detection keeps the later beat matched", {1.0, 1.12}, {0.95, 1.06}, 2},
        {"nothing detected", {1.0}, {}, 0},
    };
    for (const Case& c : cases) {
        const auto s = BeatScore::score(c.truth, c.detected, 0.070);
        EXPECT_EQ(s.hits(), c.hits) << c.what;
        EXPECT_EQ(s.truths(), c.truth.size()) << c.what;
        EXPECT_EQ(s.detections(), c.detected.size()) << c.what;
    }
}

TEST(BeatScoreTest, FMeasureIsTheHarmonicMeanOfPrecisionAndRecall) {
    const auto s = BeatScore::score({1, 2, 3, 4}, {1, 2, 5}, 0.070);
    EXPECT_DOUBLE_EQ(s.precision(), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(s.recall(), 0.5);
    EXPECT_DOUBLE_EQ(s.fMeasure(), 2.0 * (2.0 / 3.0) * 0.5 / (2.0 / 3.0 + 0.5));
    EXPECT_DOUBLE_EQ(BeatScore::score({1}, {}, 0.070).fMeasure(), 0.0);
    EXPECT_DOUBLE_EQ(BeatScore::score({}, {}, 0.070).fMeasure(), 0.0);
}

} // namespace
