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

TEST(BeatScoreTest, ContinuityTellsTheMetricalLevelAndWhereTheLastRunStarts) {
    std::vector<double> grid;
    for (int i = 0; i < 20; ++i)
        grid.push_back(0.5 * i);
    std::vector<double> doubled;
    std::vector<double> offBeat;
    for (std::size_t i = 0; i + 1 < grid.size(); ++i) {
        doubled.insert(doubled.end(), {grid[i], grid[i] + 0.25});
        offBeat.push_back(grid[i] + 0.25);
    }
    // Beats 8 and 9 missing: the run from beat 10 on is the one that lasts.
    std::vector<double> broken = grid;
    broken.erase(broken.begin() + 8, broken.begin() + 10);

    const auto exact = BeatScore::continuity(grid, grid);
    EXPECT_DOUBLE_EQ(exact.cmlt, 1.0);
    EXPECT_DOUBLE_EQ(exact.cmlc, 1.0);
    EXPECT_DOUBLE_EQ(exact.lockS, 0.0);
    for (const auto& other : {doubled, offBeat}) {
        const auto c = BeatScore::continuity(grid, other);
        EXPECT_DOUBLE_EQ(c.cmlt, 0.0);
        EXPECT_GT(c.amlt, 0.9);
        EXPECT_LT(c.lockS, 0.0);
    }
    const auto gap = BeatScore::continuity(grid, broken);
    // Beat 10 follows a gap of three intervals, so it starts no run; 11..19 do.
    EXPECT_DOUBLE_EQ(gap.cmlt, 17.0 / 20.0);
    EXPECT_DOUBLE_EQ(gap.cmlc, 9.0 / 20.0);
    EXPECT_DOUBLE_EQ(gap.lockS, 5.5);
}

} // namespace
