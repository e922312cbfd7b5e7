#include "KickPattern.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace zrv {
namespace {

constexpr int kRate = 1000; // one frame a millisecond keeps the cases readable
constexpr double kBeat = 500.0;

KickPattern patternOf(const std::vector<std::int64_t>& kicks) {
    KickPattern pattern(kRate);
    for (const auto k : kicks)
        pattern.kick(k);
    return pattern;
}

struct DueCase {
    const char* name;
    std::vector<std::int64_t> kicks;
    std::int64_t at;
    std::int64_t due; // -1: none
};

// A failing case is named, not dumped as bytes.
void PrintTo(const DueCase& c, std::ostream* os) {
    *os << c.name;
}

class KickPatternDueTest : public testing::TestWithParam<DueCase> {};

TEST_P(KickPatternDueTest, SaysWhereTheNextKickIsDue) {
    EXPECT_EQ(patternOf(GetParam().kicks).due(GetParam().at, kBeat), GetParam().due);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KickPatternDueTest,
    testing::Values(
        // Two kicks a beat apart: the third is due a beat after the second, and is found
        // from anywhere within the tolerance.
        DueCase{"EveryBeat", {1000, 1500}, 2000, 2000},
        DueCase{"EveryBeatLooked20msEarly", {1000, 1500}, 1980, 2000},
        DueCase{"EveryBeatFollowsTheLastKicksTiming", {1000, 1510}, 2000, 2010},
        // One kick alone says nothing about the next.
        DueCase{"OneKick", {1500}, 2000, -1},
        // Kicks on one and three (two beats apart): not due on the beat between them.
        DueCase{"OneAndThreeNotOnTwo", {1000, 2000}, 2500, -1},
        DueCase{"OneAndThree", {1000, 2000}, 3000, 3000},
        // A kick once a bar.
        DueCase{"OnceABar", {1000, 3000}, 5000, 5000},
        // Far from any point of the pattern.
        DueCase{"OffThePattern", {1000, 1500}, 2200, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KickPatternTest, RepeatsWhatCameABeatTwoOrABarBefore) {
    const auto pattern = patternOf({1000});
    EXPECT_TRUE(pattern.repeats(1500, kBeat));
    EXPECT_TRUE(pattern.repeats(2010, kBeat));
    EXPECT_TRUE(pattern.repeats(3000, kBeat));
    EXPECT_FALSE(pattern.repeats(1250, kBeat));
    EXPECT_FALSE(pattern.repeats(3500, kBeat));
}

TEST(KickPatternTest, ForgetsKicksOlderThanItsMemory) {
    auto pattern = patternOf({1000, 1500});
    pattern.kick(20000);
    EXPECT_EQ(pattern.due(2000, kBeat), -1);
}

} // namespace
} // namespace zrv
