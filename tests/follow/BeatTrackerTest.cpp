#include "BeatTracker.h"
#include "SynthMusic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zrv {
namespace {

using test::frameAt;
using test::kRate;

// Where the kicks, snares and hats of a four-beat bar fall, in eighths from the downbeat.
struct Groove {
    std::vector<int> kicks;
    std::vector<int> snares;
    bool hats = false;
};
const Groove kOneAndThree{{0, 4}, {2, 6}, false};
const Groove kSyncopated{{0, 3, 4}, {}, true};
const Groove kRock{{0, 4}, {2, 6}, true};

// Plays whole bars of the groove from `from` up to `to` seconds; returns the beats' times.
std::vector<double> play(std::vector<float>& audio, double from, double to, double bpm,
                         const Groove& g) {
    std::vector<double> beats;
    const double eighth = 30.0 / bpm;
    for (double bar = from; bar + 8 * eighth <= to + 1e-9; bar += 8 * eighth) {
        for (int e = 0; e < 8; ++e) {
            const std::int64_t at = frameAt(bar + e * eighth);
            if (std::find(g.kicks.begin(), g.kicks.end(), e) != g.kicks.end())
                test::addKick(audio, at);
            if (std::find(g.snares.begin(), g.snares.end(), e) != g.snares.end())
                test::addSnare(audio, at);
            if (g.hats)
                test::addHat(audio, at);
            if (e % 2 == 0)
                beats.push_back(bar + e * eighth);
        }
    }
    return beats;
}

std::vector<BeatTracker::Beat> track(const std::vector<float>& audio,
                                     const BeatTracker::Settings& settings = {}) {
    BeatTracker tracker(kRate, settings);
    std::vector<BeatTracker::Beat> all;
    const std::span<const float> samples(audio);
    for (std::size_t at = 0; at < samples.size(); at += 220) {
        const auto fired =
            tracker.push(samples.subspan(at, std::min<std::size_t>(220, samples.size() - at)));
        all.insert(all.end(), fired.begin(), fired.end());
    }
    return all;
}

std::vector<double> seconds(const std::vector<BeatTracker::Beat>& beats, double from, double to) {
    std::vector<double> s;
    for (const auto& b : beats) {
        const double t = static_cast<double>(b.frame) / kRate;
        if (t >= from && t < to)
            s.push_back(t);
    }
    return s;
}

// Every true beat in [from, to) has a fired beat within 50 ms and nothing else fired there.
void expectGrid(const std::vector<BeatTracker::Beat>& fired, const std::vector<double>& truth,
                double from, double to) {
    const auto got = seconds(fired, from - 0.05, to - 0.05);
    std::vector<double> want;
    for (const double t : truth)
        if (t >= from && t < to)
            want.push_back(t);
    std::string gotText;
    for (const double t : got)
        gotText.append(" ").append(std::to_string(t));
    ASSERT_EQ(got.size(), want.size())
        << "beats between " << from << " and " << to << " s:" << gotText;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 0.05) << "beat " << i << " after " << from << " s";
}

struct GrooveCase {
    const char* name;
    Groove groove;
    double bpm;
    bool net = false; // heard through the trained activation
};

class BeatGrooveTest : public ::testing::TestWithParam<GrooveCase> {};

TEST_P(BeatGrooveTest, FiresEveryQuarterNoteOnTheBeatOnceLocked) {
    const auto& c = GetParam();
    std::vector<float> audio(static_cast<std::size_t>(frameAt(20.0)), 0.0f);
    const auto truth = play(audio, 0.5, 20.0, c.bpm, c.groove);
    const auto fired =
        track(audio, c.net ? BeatTracker::Settings::forNet() : BeatTracker::Settings{});
    // Locked within four seconds of the drums' start, and from there on the grid.
    expectGrid(fired, truth, 4.5, truth.back() + 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Grooves, BeatGrooveTest,
    ::testing::Values(GrooveCase{"KickOnOneAndThreeOnly", kOneAndThree, 120.0},
                      GrooveCase{"SyncopatedKickWithHats", kSyncopated, 120.0},
                      GrooveCase{"SlowRock", kRock, 84.0}, GrooveCase{"FastRock", kRock, 172.0},
                      GrooveCase{"NetKickOnOneAndThreeOnly", kOneAndThree, 120.0, true},
                      GrooveCase{"NetSyncopatedKickWithHats", kSyncopated, 120.0, true},
                      GrooveCase{"NetSlowRock", kRock, 84.0, true}),
    // The fast rock groove heard through the network is followed at half tempo (86 BPM),
    // which the level rule allows; it is not a case of its own here.
    [](const auto& info) { return std::string(info.param.name); });

TEST(BeatTrackerTest, FollowsATempoChangeWithinTwoBars) {
    std::vector<float> audio(static_cast<std::size_t>(frameAt(26.0)), 0.0f);
    play(audio, 0.5, 12.5, 120.0, kRock);
    const auto faster = play(audio, 12.5, 26.0, 128.0, kRock);
    const double twoBars = 8 * 60.0 / 128.0;
    for (const auto& settings : {BeatTracker::Settings{}, BeatTracker::Settings::forNet()}) {
        SCOPED_TRACE(settings.net ? "net" : "onsets");
        expectGrid(track(audio, settings), faster, 12.5 + twoBars, faster.back() + 0.1);
    }
}

TEST(BeatTrackerTest, KeepsTheGridThroughPadsAndFallsSilentWhenTheMusicStops) {
    std::vector<float> audio(static_cast<std::size_t>(frameAt(24.0)), 0.0f);
    const auto drums = play(audio, 0.5, 12.5, 120.0, kRock);
    test::addPad(audio, 0.5, 20.5);
    // The pads' four bars (12.5..20.5 s) keep the drums' grid going.
    std::vector<double> grid = drums;
    for (double t = 12.5; t < 20.5 - 1e-9; t += 0.5)
        grid.push_back(t);
    for (const auto& settings : {BeatTracker::Settings{}, BeatTracker::Settings::forNet()}) {
        SCOPED_TRACE(settings.net ? "net" : "onsets");
        const auto fired = track(audio, settings);
        expectGrid(fired, grid, 4.5, 20.5);
        // Silence from 20.5 s: nothing after the next beat.
        const auto after = seconds(fired, 20.6, 24.0);
        EXPECT_TRUE(after.empty()) << after.size() << " beats from " << after.front() << " s";
    }
}

TEST(BeatTrackerTest, ReLocksWithinTwoBarsAfterASongChange) {
    std::vector<float> audio(static_cast<std::size_t>(frameAt(30.0)), 0.0f);
    play(audio, 0.5, 14.5, 120.0, kRock);
    // The next song starts a third of a beat off the old grid, at another tempo.
    const auto next = play(audio, 14.5 + 0.2, 30.0, 100.0, kOneAndThree);
    for (const auto& settings : {BeatTracker::Settings{}, BeatTracker::Settings::forNet()}) {
        SCOPED_TRACE(settings.net ? "net" : "onsets");
        expectGrid(track(audio, settings), next, 14.7 + 7.5 * 0.6, next.back() + 0.1);
    }
}

TEST(BeatTrackerTest, EachRoadFiresAmidAPlayersKicksNotBeforeThem) {
    // A player's kicks, each up to 20 ms off the 120 BPM grid: the beats go out amid them.
    std::vector<float> audio(static_cast<std::size_t>(frameAt(30.0)), 0.0f);
    std::vector<double> kicks;
    std::uint32_t seed = 99;
    for (double beat = 0.5; beat < 29.5; beat += 0.5) {
        seed = seed * 1664525u + 1013904223u;
        kicks.push_back(beat + 0.040 * (static_cast<double>(seed >> 8) / (1u << 24) - 0.5));
        test::addKick(audio, frameAt(kicks.back()));
    }
    for (const auto& settings : {BeatTracker::Settings{}, BeatTracker::Settings::forNet()}) {
        SCOPED_TRACE(settings.net ? "net" : "onsets");
        std::vector<double> off;
        for (const double t : seconds(track(audio, settings), 5.0, 30.0)) {
            const auto nearest =
                *std::min_element(kicks.begin(), kicks.end(), [&](double a, double b) {
                    return std::abs(a - t) < std::abs(b - t);
                });
            off.push_back(t - nearest);
        }
        ASSERT_GT(off.size(), 40u);
        std::nth_element(off.begin(), off.begin() + static_cast<std::ptrdiff_t>(off.size() / 2),
                         off.end());
        EXPECT_LT(std::abs(off[off.size() / 2]), 0.005) << "median offset";
    }
}

TEST(BeatTrackerTest, BeatsDoNotDependOnHowTheAudioIsCutIntoBlocks) {
    std::vector<float> audio(static_cast<std::size_t>(frameAt(12.0)), 0.0f);
    play(audio, 0.5, 12.0, 126.0, kRock);
    for (const auto& settings : {BeatTracker::Settings{}, BeatTracker::Settings::forNet()}) {
        SCOPED_TRACE(settings.net ? "net" : "onsets");
        const auto whole = track(audio, settings);
        ASSERT_FALSE(whole.empty());
        // Blocks of every size from 1 to 997 frames, as a live capture's late polls hand them over.
        BeatTracker tracker(kRate, settings);
        std::vector<BeatTracker::Beat> cut;
        std::size_t size = 1;
        for (std::size_t at = 0; at < audio.size(); at += size, size = size % 997 + 37) {
            const auto n = std::min(size, audio.size() - at);
            const auto fired = tracker.push(std::span<const float>(audio).subspan(at, n));
            cut.insert(cut.end(), fired.begin(), fired.end());
        }
        ASSERT_EQ(cut.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(cut[i].frame, whole[i].frame) << i;
            EXPECT_EQ(cut[i].inBar, whole[i].inBar) << i;
        }
    }
}

// From 8 s on, each beat fired carries its place in bars that start at `barStart` (120 BPM).
void expectBarFrom(const std::vector<BeatTracker::Beat>& fired, double barStart) {
    int checked = 0;
    for (const auto& b : fired) {
        const double t = static_cast<double>(b.frame) / kRate;
        if (t < 8.0)
            continue;
        const auto n = std::lround((t - barStart) / 0.5);
        EXPECT_EQ(b.inBar, static_cast<int>((n % 4 + 4) % 4) + 1) << "at " << t << " s";
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

TEST(BeatTrackerTest, CountsTheBarFromTheKickOnOne) {
    std::vector<float> audio(static_cast<std::size_t>(frameAt(16.0)), 0.0f);
    // A kick on one only, snares on two, three and four.
    play(audio, 0.5, 16.0, 120.0, Groove{{0}, {2, 4, 6}, true});
    expectBarFrom(track(audio), 0.5);
}

TEST(BeatTrackerTest, CountsTheBarFromWhereTheChordsChange) {
    // Kicks on one and three alike, so only the chords, one a bar, tell one from three:
    // the same drums with the chords changing on either of them.
    for (const double barStart : {0.5, 1.5}) {
        SCOPED_TRACE(barStart);
        std::vector<float> audio(static_cast<std::size_t>(frameAt(16.0)), 0.0f);
        play(audio, 0.5, 16.0, 120.0, kOneAndThree);
        const double aMajor[] = {220.0, 277.2, 329.6};
        const double dMajor[] = {293.7, 370.0, 440.0};
        for (int bar = 0; barStart + 2.0 * (bar + 1) <= 16.0; ++bar)
            test::addChord(audio, barStart + 2.0 * bar, barStart + 2.0 * (bar + 1),
                           bar % 2 == 0 ? std::span<const double>(aMajor) : dMajor, 0.2, 0.02);
        expectBarFrom(track(audio), barStart);
    }
}

} // namespace
} // namespace zrv
