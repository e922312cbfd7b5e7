#include "SyntheticTrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using zrv::bench::SyntheticTrack;
using zrv::bench::TrackSpec;

float peak(const SyntheticTrack& track, double fromS, double toS) {
    const auto& s = track.samples();
    const auto from = static_cast<std::size_t>(fromS * SyntheticTrack::kSampleRate);
    const auto to = static_cast<std::size_t>(toS * SyntheticTrack::kSampleRate);
    float result = 0.0f;
    for (std::size_t i = from; i < to; ++i)
        result = std::max(result, std::abs(s[i]));
    return result;
}

TEST(SyntheticTrackTest, TheSameSpecGivesTheSameSamplesAndBeats) {
    TrackSpec recipe;
    recipe.fullMix = true;
    recipe.jitterMs = 25.0;
    recipe.seconds = 5.0;
    const auto a = SyntheticTrack::render(recipe);
    const auto b = SyntheticTrack::render(recipe);
    EXPECT_EQ(a.samples(), b.samples());
    EXPECT_EQ(a.beatTimesS(), b.beatTimesS());
    recipe.seed = 2;
    EXPECT_NE(SyntheticTrack::render(recipe).samples(), a.samples());
}

TEST(SyntheticTrackTest, BeatsFollowTheTempoAcrossAChange) {
    TrackSpec recipe;
    recipe.tempoBpm = 100;
    recipe.secondTempoBpm = 150;
    recipe.changeAtS = 6.0;
    recipe.seconds = 10.0;
    const auto beats = SyntheticTrack::render(recipe).beatTimesS();
    ASSERT_EQ(beats.size(), 10u + 10u); // 0 .. 5.4 at 0.6 s, then 6.0 .. 9.6 at 0.4 s
    EXPECT_NEAR(beats[9] - beats[8], 0.6, 1e-9);
    EXPECT_NEAR(beats[10], 6.0, 1e-9);
    EXPECT_NEAR(beats[11] - beats[10], 0.4, 1e-9);
}

TEST(SyntheticTrackTest, JitterOnlyDelaysBeatsAndStaysWithinItsBound) {
    TrackSpec recipe;
    recipe.jitterMs = 25.0;
    recipe.seconds = 20.0;
    const auto beats = SyntheticTrack::render(recipe).beatTimesS();
    for (std::size_t b = 0; b < beats.size(); ++b) {
        const double late = beats[b] - 0.5 * static_cast<double>(b);
        EXPECT_GE(late, 0.0);
        EXPECT_LT(late, 0.025);
    }
}

TEST(SyntheticTrackTest, AKickSoundsOnEveryBeatAndTheQuietPassageIsQuieter) {
    TrackSpec recipe;
    recipe.fullMix = true;
    recipe.seconds = 12.0;
    recipe.quietFromS = 4.0;
    recipe.quietToS = 8.0;
    recipe.quietDb = 20.0;
    const auto track = SyntheticTrack::render(recipe);
    EXPECT_GT(peak(track, 1.0, 1.05), 0.5f);
    EXPECT_LT(peak(track, 1.3, 1.45), 0.2f); // between kicks: bass and hi-hats only
    EXPECT_NEAR(peak(track, 5.0, 5.05) / peak(track, 1.0, 1.05), 0.1f, 0.02f);
}

} // namespace
