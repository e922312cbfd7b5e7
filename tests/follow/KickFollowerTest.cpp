#include "KickFollower.h"
#include "SynthMusic.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zrv {
namespace {

using namespace zrv::test;

// The follower's own latency: a kick fires within this after its onset (over a bass line
// the threshold stands higher, and the kick needs a hop or two more to clear it).
constexpr std::int64_t kMostLateFrames = kRate * 20 / 1000;
// A kick that a steady pattern says is due fires a little before it is heard.
constexpr std::int64_t kMostEarlyFrames = kRate * 20 / 1000;
// After the last kick of a steady pattern the predictions run on for at most a bar.
constexpr std::int64_t kPredictedAfterEndFrames = kRate * 21 / 10;

std::vector<std::int64_t> follow(const std::vector<float>& audio, std::size_t block = 220) {
    KickFollower follower(kRate);
    std::vector<std::int64_t> beats;
    for (std::size_t at = 0; at < audio.size(); at += block) {
        const auto fired =
            follower.push(std::span(audio).subspan(at, std::min(block, audio.size() - at)));
        beats.insert(beats.end(), fired.begin(), fired.end());
    }
    return beats;
}

// Every onset is matched by exactly one beat from kMostEarlyFrames before to kMostLateFrames
// after it. The only other beats are predictions within a bar after the kicks stop.
void expectBeatsOn(const std::vector<std::int64_t>& onsets,
                   const std::vector<std::int64_t>& beats) {
    std::vector<bool> matched(beats.size(), false);
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        int hits = 0;
        for (std::size_t b = 0; b < beats.size(); ++b)
            if (beats[b] >= onsets[i] - kMostEarlyFrames &&
                beats[b] <= onsets[i] + kMostLateFrames) {
                matched[b] = true;
                ++hits;
            }
        EXPECT_EQ(hits, 1) << "kick " << i << " at frame " << onsets[i];
    }
    for (std::size_t b = 0; b < beats.size(); ++b) {
        if (matched[b])
            continue;
        const auto before = std::upper_bound(onsets.begin(), onsets.end(), beats[b]);
        EXPECT_TRUE(before != onsets.begin() &&
                    beats[b] - *(before - 1) <= kPredictedAfterEndFrames &&
                    (before == onsets.end() || *before - beats[b] > kMostEarlyFrames))
            << "beat at frame " << beats[b] << " is on no kick";
    }
}

std::vector<std::int64_t> between(const std::vector<std::int64_t>& beats, double from, double to) {
    std::vector<std::int64_t> inside;
    for (const auto beat : beats)
        if (beat >= frameAt(from) && beat < frameAt(to))
            inside.push_back(beat);
    return inside;
}

TEST(KickFollowerTest, KickTrackFiresOnEveryKickRightAfterItsOnset) {
    std::vector<float> audio(static_cast<std::size_t>(frameAt(10.0)));
    const auto onsets = addKicks(audio, 0.5, 10.0, 120.0);
    expectBeatsOn(onsets, follow(audio));
}

TEST(KickFollowerTest, KicksOverABassLineStillFireOnlyOnTheKicks) {
    std::vector<float> audio(static_cast<std::size_t>(frameAt(10.0)));
    addBassLine(audio, 0, std::ssize(audio));
    // Off the bass's eighths by a sixteenth, so a beat on a bass note would show.
    const auto onsets = addKicks(audio, 0.625, 10.0, 120.0);
    expectBeatsOn(onsets, follow(audio));
}

TEST(KickFollowerTest, BeatsDoNotDependOnHowTheAudioIsCutIntoBlocks) {
    std::vector<float> audio(static_cast<std::size_t>(frameAt(6.0)));
    addBassLine(audio, 0, std::ssize(audio));
    addKicks(audio, 0.3, 6.0, 132.0);
    const auto reference = follow(audio, 220);
    ASSERT_FALSE(reference.empty());
    for (const std::size_t block : {1u, 37u, 128u, 4096u, 100000u})
        EXPECT_EQ(follow(audio, block), reference) << "blocks of " << block;
}

struct QuietCase {
    const char* name;
    std::vector<float> audio;
};

class NoKicksTest : public testing::TestWithParam<QuietCase> {};

TEST_P(NoKicksTest, FiresNothing) {
    KickFollower follower(kRate);
    EXPECT_TRUE(follower.push(GetParam().audio).empty());
    EXPECT_EQ(follower.beats(), 0);
    EXPECT_FALSE(follower.locked());
}

std::vector<float> bassAlone() {
    std::vector<float> audio(static_cast<std::size_t>(frameAt(10.0)));
    addBassLine(audio, 0, std::ssize(audio));
    return audio;
}

std::vector<float> faintNoise() {
    std::vector<float> audio(static_cast<std::size_t>(frameAt(5.0)));
    std::uint32_t seed = 1;
    for (auto& s : audio) {
        seed = seed * 1664525u + 1013904223u;
        s = 1e-4f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
    }
    return audio;
}

INSTANTIATE_TEST_SUITE_P(
    Quiet, NoKicksTest,
    testing::Values(QuietCase{"Silence",
                              std::vector<float>(static_cast<std::size_t>(frameAt(5.0)))},
                    QuietCase{"FaintNoise", faintNoise()},
                    QuietCase{"BassLineWithoutDrums", bassAlone()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KickFollowerTest, FollowsATempoChange) {
    std::vector<float> audio(static_cast<std::size_t>(frameAt(20.0)));
    auto onsets = addKicks(audio, 0.5, 10.0, 100.0);
    const auto faster = addKicks(audio, 10.0, 20.0, 130.0);
    onsets.insert(onsets.end(), faster.begin(), faster.end());

    KickFollower follower(kRate);
    std::vector<std::int64_t> beats;
    double bpmBefore = 0.0;
    for (std::int64_t at = 0; at < std::ssize(audio); at += 441) {
        const auto fired = follower.push(std::span(audio).subspan(
            static_cast<std::size_t>(at), std::min<std::size_t>(441, audio.size() - at)));
        beats.insert(beats.end(), fired.begin(), fired.end());
        if (at + 441 > frameAt(9.9) && bpmBefore == 0.0) {
            bpmBefore = follower.bpm();
            EXPECT_TRUE(follower.locked());
        }
    }
    expectBeatsOn(onsets, beats);
    EXPECT_NEAR(bpmBefore, 100.0, 1.0);
    EXPECT_NEAR(follower.bpm(), 130.0, 1.0);
    EXPECT_TRUE(follower.locked());
}

TEST(KickFollowerTest, FallsSilentInABreakAndComesBackOnTheFirstKick) {
    // Kicks over a bass line, eight bars of bass alone, then the drums again.
    std::vector<float> audio(static_cast<std::size_t>(frameAt(24.0)));
    addBassLine(audio, 0, std::ssize(audio));
    auto onsets = addKicks(audio, 0.625, 8.0, 120.0);
    const auto back = addKicks(audio, 16.625, 24.0, 120.0);
    const auto beats = follow(audio);

    // The pattern's predictions may run on for a bar; then nothing until the drums return.
    EXPECT_TRUE(between(beats, 10.1, 16.6).empty());
    expectBeatsOn(back, between(beats, 16.0, 24.0));
    onsets.insert(onsets.end(), back.begin(), back.end());
    expectBeatsOn(onsets, beats);
}

TEST(KickFollowerTest, FiresTheDueKickAheadOfItOnceThePatternIsSteady) {
    std::vector<float> audio(static_cast<std::size_t>(frameAt(12.0)));
    addBassLine(audio, 0, std::ssize(audio));
    const auto onsets = addKicks(audio, 0.625, 12.0, 120.0);
    const auto beats = follow(audio);
    expectBeatsOn(onsets, beats);
    // From the fifth second on the pattern is steady: the kicks fire on the prediction, no
    // later than their onset, rather than a hop or more after it.
    int ahead = 0;
    int steady = 0;
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        if (onsets[i] < frameAt(5.0))
            continue;
        ++steady;
        for (const auto beat : beats)
            if (beat >= onsets[i] - kMostEarlyFrames && beat <= onsets[i])
                ++ahead;
    }
    EXPECT_GE(ahead, steady * 3 / 4);
}

TEST(KickFollowerTest, QuieterKicksAfterABreakStillFire) {
    // The loudest kick is remembered for a while; drums that come back 12 dB softer after
    // a long break must not stay below it.
    std::vector<float> audio(static_cast<std::size_t>(frameAt(20.0)));
    addKicks(audio, 0.5, 6.0, 120.0);
    std::vector<std::int64_t> soft;
    for (double t = 14.0; t < 20.0; t += 0.5) {
        soft.push_back(frameAt(t));
        addKick(audio, soft.back(), 0.2);
    }
    expectBeatsOn(soft, between(follow(audio), 13.9, 20.0));
}

} // namespace
} // namespace zrv
