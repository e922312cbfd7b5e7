#include "TempoTracker.h"
#include "SynthMusic.h"

#include <gtest/gtest.h>

#include <vector>

namespace zrv {
namespace {

using zrv::test::frameAt;
using zrv::test::kRate;

struct LockCase {
    const char* name;
    std::vector<double> kicksS;
    bool locked;
};

class TempoLockTest : public ::testing::TestWithParam<LockCase> {};

TEST_P(TempoLockTest, LocksWhenMostKicksFallOnOneGrid) {
    TempoTracker tempo(kRate);
    for (const double t : GetParam().kicksS)
        tempo.beat(frameAt(t));
    EXPECT_EQ(tempo.locked(), GetParam().locked);
    if (GetParam().locked) {
        EXPECT_NEAR(tempo.bpm(), 120.0, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kicks, TempoLockTest,
    ::testing::Values(
        LockCase{"EveryBeat", {0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5}, true},
        // Each stray kick breaks two gaps but is only one kick off the grid.
        LockCase{"TwoStrayKicks", {0.0, 0.5, 0.85, 1.0, 1.5, 2.0, 2.5, 2.85, 3.0, 3.5}, true},
        LockCase{"OneAndThreeWithGaps", {0.0, 1.0, 1.5, 2.0, 3.0, 3.5, 4.0}, true},
        LockCase{"NoSteadyGrid", {0.0, 0.41, 1.07, 1.3, 1.93, 2.66, 2.9, 3.71}, false},
        LockCase{"TooFewKicks", {0.0, 0.5, 1.0, 1.5}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zrv
