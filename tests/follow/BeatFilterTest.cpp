#include "BeatFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace zrv {
namespace {

constexpr double kHop = 0.01;

// An activation like the network's: a peak on each beat, a little either side, near nothing
// between. Beats at `bpm` from hop `from`, the first one at `phase` hops.
class Pulses {
public:
    Pulses(double bpm, std::int64_t from, double phase)
        : period_(60.0 / bpm / kHop), from_(from), phase_(phase) {}
    double at(std::int64_t hop) const {
        const double since = static_cast<double>(hop - from_) - phase_;
        const double off = since - period_ * std::round(since / period_);
        return std::abs(off) < 0.5 ? 1.0 : std::abs(off) < 1.5 ? 0.4 : 0.02;
    }
    // How many hops `hop` is from the nearest beat.
    double offBeat(std::int64_t hop) const {
        const double since = static_cast<double>(hop - from_) - phase_;
        return std::abs(since - period_ * std::round(since / period_));
    }
    double period() const { return period_; }

private:
    double period_;
    std::int64_t from_;
    double phase_;
};

struct TempoCase {
    const char* name;
    double bpm;
};

class BeatFilterTempoTest : public testing::TestWithParam<TempoCase> {};

TEST_P(BeatFilterTempoTest, TakesUpTheTempoAndPredictsTheNextBeat) {
    const Pulses pulses(GetParam().bpm, 0, 13.0);
    BeatFilter filter{BeatFilter::Settings{}};
    std::int64_t hop = 0;
    for (; hop < 800; ++hop)
        filter.push(pulses.at(hop));
    // Checked on every hop of the next two seconds: held, not met once by chance. Its periods
    // are whole hops, so a beat between them drifts up to a few hops before it is pulled back.
    for (; hop < 1000; ++hop) {
        filter.push(pulses.at(hop));
        const auto e = filter.best();
        ASSERT_NEAR(e.periodHops, pulses.period(), 1.0) << "at hop " << hop;
        ASSERT_LE(pulses.offBeat(hop + e.hopsToBeat), 3.0) << "at hop " << hop;
    }
}

INSTANTIATE_TEST_SUITE_P(Tempi, BeatFilterTempoTest,
                         testing::Values(TempoCase{"Slow70", 70.0}, TempoCase{"Mid128", 128.0},
                                         TempoCase{"Fast175", 175.0},
                                         TempoCase{"Double240", 240.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BeatFilterTest, FollowsATempoAndPhaseChangeWithinTwoBars) {
    const Pulses first(120.0, 0, 0.0);
    const Pulses second(132.0, 1000, 21.0); // a new song, off the old grid
    BeatFilter filter{BeatFilter::Settings{}};
    for (std::int64_t hop = 0; hop < 1000; ++hop)
        filter.push(first.at(hop));
    const auto twoBars = static_cast<std::int64_t>(8 * second.period());
    for (std::int64_t hop = 1000; hop < 1000 + twoBars; ++hop)
        filter.push(second.at(hop));
    const std::int64_t now = 1000 + twoBars - 1;
    const auto e = filter.best();
    EXPECT_NEAR(e.periodHops, second.period(), 1.0);
    EXPECT_LE(second.offBeat(now + e.hopsToBeat), 2.0);
}

TEST(BeatFilterTest, RunsOnAtItsTempoThroughABreakOfABar) {
    const Pulses pulses(125.0, 0, 5.0);
    BeatFilter filter{BeatFilter::Settings{}};
    std::int64_t hop = 0;
    for (; hop < 1000; ++hop)
        filter.push(pulses.at(hop));
    for (; hop < 1000 + static_cast<std::int64_t>(4 * pulses.period()); ++hop)
        filter.push(0.02);
    const auto e = filter.best();
    EXPECT_NEAR(e.periodHops, pulses.period(), 1.0);
    EXPECT_LE(pulses.offBeat(hop - 1 + e.hopsToBeat), 2.0);
}

TEST(BeatFilterTest, ForgetsOnReset) {
    BeatFilter fresh{BeatFilter::Settings{}};
    BeatFilter reused{BeatFilter::Settings{}};
    const Pulses old(90.0, 0, 0.0);
    for (std::int64_t hop = 0; hop < 1000; ++hop)
        reused.push(old.at(hop));
    reused.reset();
    const Pulses song(140.0, 0, 7.0);
    for (std::int64_t hop = 0; hop < 300; ++hop) {
        fresh.push(song.at(hop));
        reused.push(song.at(hop));
        ASSERT_EQ(fresh.best().periodHops, reused.best().periodHops) << "at hop " << hop;
        ASSERT_EQ(fresh.best().hopsToBeat, reused.best().hopsToBeat) << "at hop " << hop;
    }
}

} // namespace
} // namespace zrv
