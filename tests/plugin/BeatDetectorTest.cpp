#include "BeatDetector.h"
#include "FakeDesk.h"
#include "FakePanel.h"

#include <VirtualClock.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

using zrv::BeatDetector;
using Spectrum = std::array<std::uint8_t, VIS_SPECTRUM_BINS>;

Spectrum spectrumWith(std::initializer_list<std::pair<int, std::uint8_t>> bins) {
    Spectrum spectrum{};
    for (const auto& [bin, level] : bins)
        spectrum[static_cast<std::size_t>(bin)] = level;
    return spectrum;
}

class BeatDetectorTest : public testing::Test {
protected:
    BeatDetectorTest() { detector.start(); }

    zrv::VirtualClock clock;
    FakeDesk desk;
    FakePanel panel;
    BeatDetector detector{clock, desk, panel};
};

TEST_F(BeatDetectorTest, StartsWaitingWithTheStartBandAndThreshold) {
    EXPECT_TRUE(detector.armed());
    EXPECT_EQ(detector.threshold(), 125);
    EXPECT_EQ(detector.bandLeft(), 0);
    EXPECT_EQ(detector.bandRight(), 5);
    EXPECT_EQ(detector.beatCount(), 0);
}

struct LevelCase {
    std::uint8_t threshold;
    std::uint8_t level;
    bool beat;
};

class BeatDetectorLevelTest : public BeatDetectorTest,
                              public testing::WithParamInterface<LevelCase> {};

TEST_P(BeatDetectorLevelTest, OnlyALevelAboveTheThresholdIsABeat) {
    const LevelCase& c = GetParam();
    detector.setThreshold(c.threshold);
    detector.checkBand(spectrumWith({{3, c.level}}));
    EXPECT_EQ(detector.beatCount(), c.beat ? 1 : 0);
    EXPECT_EQ(detector.armed(), !c.beat);
}

INSTANTIATE_TEST_SUITE_P(Levels, BeatDetectorLevelTest,
                         testing::Values(LevelCase{125, 125, false}, LevelCase{125, 126, true},
                                         LevelCase{250, 250, false}, LevelCase{250, 251, true},
                                         LevelCase{8, 8, false}, LevelCase{8, 9, true},
                                         LevelCase{250, 255, true}, LevelCase{125, 0, false}));

TEST_F(BeatDetectorTest, StaysDeafForOneHundredMillisecondsAfterABeat) {
    const Spectrum loud = spectrumWith({{2, 200}});
    detector.checkBand(loud);
    clock.advance(40ms);
    detector.checkBand(loud);
    EXPECT_EQ(detector.beatCount(), 1);

    clock.advance(59'999us); // 99.999 ms after the beat
    EXPECT_FALSE(detector.armed());
    detector.checkBand(loud);
    EXPECT_EQ(detector.beatCount(), 1);

    clock.advance(1us);
    EXPECT_TRUE(detector.armed());
    detector.checkBand(loud);
    EXPECT_EQ(detector.beatCount(), 2);
}

TEST_F(BeatDetectorTest, PeakTimerTicksOncePerBeat) {
    detector.checkBand(spectrumWith({{2, 200}}));
    clock.advance(100ms);
    EXPECT_TRUE(detector.armed());
    // No beat since: the re-arming tick must not come again.
    detector.setThreshold(250);
    detector.checkBand(spectrumWith({{2, 200}}));
    panel.lampChanges.clear();
    clock.advance(1000ms);
    EXPECT_TRUE(panel.lampChanges.empty());
}

TEST_F(BeatDetectorTest, DeskAbsentTheBeatIsCountedButTheLampStaysDark) {
    const Spectrum loud = spectrumWith({{0, 255}});
    for (int frame = 0; frame < 40; ++frame) { // one second at 25 ms
        detector.checkBand(loud);
        clock.advance(25ms);
    }
    EXPECT_EQ(detector.beatCount(), 10);
    EXPECT_EQ(desk.lookups, 10);
    EXPECT_EQ(desk.beatsReceived, 0);
    for (bool lit : panel.lampChanges)
        EXPECT_FALSE(lit);
}

TEST_F(BeatDetectorTest, DeskPresentLampLightsForTheDeafTimeAndTheDeskGetsEachBeat) {
    desk.running = true;
    std::vector<bool> litWhenPosted;
    desk.onReceived = [&] { litWhenPosted.push_back(panel.lampLit); };
    const Spectrum loud = spectrumWith({{4, 130}});
    detector.checkBand(loud);
    EXPECT_TRUE(panel.lampLit);
    EXPECT_EQ(desk.beatsReceived, 1);
    EXPECT_EQ(litWhenPosted, std::vector<bool>{true}) << "the lamp lights before the post";
    clock.advance(99ms);
    EXPECT_TRUE(panel.lampLit);
    clock.advance(1ms);
    EXPECT_FALSE(panel.lampLit);
    detector.checkBand(loud);
    EXPECT_EQ(desk.beatsReceived, 2);
    EXPECT_EQ((std::vector<bool>{true, false, true}), panel.lampChanges);
}

TEST_F(BeatDetectorTest, TheDeskIsLookedUpAfreshForEveryBeat) {
    const Spectrum loud = spectrumWith({{4, 130}});
    detector.checkBand(loud);
    desk.running = true; // the desk is started while the plug-in runs
    clock.advance(100ms);
    detector.checkBand(loud);
    EXPECT_EQ(desk.lookups, 2);
    EXPECT_EQ(desk.beatsReceived, 1);
    EXPECT_TRUE(panel.lampLit);
}

TEST_F(BeatDetectorTest, OnlyBinsInsideTheBandCount) {
    detector.checkBand(spectrumWith({{6, 255}, {200, 255}}));
    EXPECT_EQ(detector.beatCount(), 0);
    detector.checkBand(spectrumWith({{0, 126}})); // bin 0 is never drawn but is checked
    EXPECT_EQ(detector.beatCount(), 1);
}

TEST_F(BeatDetectorTest, BandAtTheFarRightIsBinTwoHundredAlone) {
    detector.ScrollBar2Change(200, 50);
    detector.checkBand(spectrumWith({{199, 255}, {201, 255}}));
    EXPECT_EQ(detector.beatCount(), 0);
    detector.checkBand(spectrumWith({{200, 255}}));
    EXPECT_EQ(detector.beatCount(), 1);
}

TEST_F(BeatDetectorTest, RightEdgeBelowLeftEdgeExaminesNoBin) {
    detector.ScrollBar2Change(100, 5);
    detector.start(); // a second Init: right edge back to 5, left edge stays 100
    EXPECT_EQ(detector.bandLeft(), 100);
    EXPECT_EQ(detector.bandRight(), 5);
    Spectrum everything;
    everything.fill(255);
    detector.checkBand(everything);
    EXPECT_EQ(detector.beatCount(), 0);
}

TEST(BeatDetectorAtLoadTest, NotArmedUntilStarted) {
    zrv::VirtualClock clock;
    FakeDesk desk;
    FakePanel panel;
    BeatDetector detector(clock, desk, panel);
    Spectrum everything;
    everything.fill(255);
    detector.checkBand(everything);
    EXPECT_EQ(detector.beatCount(), 0);
    EXPECT_EQ(detector.threshold(), 0);
}

struct BandCase {
    int left;
    int width;
    int expectedLeft;
    int expectedRight;
};

class BandTest : public BeatDetectorTest, public testing::WithParamInterface<BandCase> {};

TEST_P(BandTest, ScrollBarsSetTheBandEdges) {
    const BandCase& c = GetParam();
    detector.ScrollBar2Change(c.left, 5);
    detector.ScrollBar3Change(c.width);
    EXPECT_EQ(detector.bandLeft(), c.expectedLeft);
    EXPECT_EQ(detector.bandRight(), c.expectedRight);
    // Moving the left edge keeps the width the other bar shows.
    detector.ScrollBar2Change(c.left, c.width);
    EXPECT_EQ(detector.bandLeft(), c.expectedLeft);
    EXPECT_EQ(detector.bandRight(), c.expectedRight);
}

INSTANTIATE_TEST_SUITE_P(Bands, BandTest,
                         testing::Values(BandCase{0, 5, 0, 5}, BandCase{10, 40, 10, 50},
                                         BandCase{150, 100, 150, 200}, BandCase{200, 5, 200, 200},
                                         BandCase{200, 200, 200, 200}, BandCase{195, 5, 195, 200},
                                         BandCase{0, 200, 0, 200}));

} // namespace
