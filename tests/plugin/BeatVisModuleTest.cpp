#include "BeatVisModule.h"
#include "FakeDesk.h"
#include "FakePanel.h"

#include <VirtualClock.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

using namespace std::chrono_literals;

using Spectrum = std::array<std::uint8_t, VIS_SPECTRUM_BINS>;

class BeatVisModuleTest : public testing::Test {
protected:
    zrv::VirtualClock clock;
    FakeDesk desk;
    FakePanel panel;
    zrv::BeatVisModule module{clock, desk, panel};
};

TEST_F(BeatVisModuleTest, InitShowsThePanelAndArmsTheDetector) {
    EXPECT_FALSE(panel.shown);
    module.Init();
    EXPECT_TRUE(panel.shown);
    EXPECT_TRUE(module.running());
    EXPECT_EQ(module.detector().threshold(), 125);
    EXPECT_EQ(module.detector().bandRight(), 5);
    EXPECT_TRUE(module.detector().armed());
}

TEST_F(BeatVisModuleTest, RenderShowsTheComposedFrameThenChecksTheBand) {
    module.Init();
    Spectrum spectrum{};
    spectrum[3] = 200;
    EXPECT_EQ(module.Render(spectrum), 25);
    ASSERT_TRUE(panel.lastFrame);
    zrv::Raster expected(205, 145);
    zrv::SpectrumPicture::compose(expected, spectrum, 125, 0, 5);
    EXPECT_TRUE(*panel.lastFrame == expected);
    EXPECT_EQ(module.detector().beatCount(), 1);

    // While deaf, frames are still drawn and the refresh period still handed back.
    panel.refreshMs = 60;
    EXPECT_EQ(module.Render(spectrum), 60);
    EXPECT_EQ(panel.framesShown, 2);
    EXPECT_EQ(module.detector().beatCount(), 1);
}

TEST_F(BeatVisModuleTest, SecondInitResetsRightEdgeThresholdAndArmingOnly) {
    module.Init();
    module.detector().ScrollBar2Change(100, 20);
    Spectrum loud{};
    loud[110] = 255;
    module.Render(loud);
    ASSERT_EQ(module.detector().beatCount(), 1);
    module.Quit();
    EXPECT_FALSE(panel.shown);
    EXPECT_FALSE(module.running());

    module.Init();
    EXPECT_EQ(module.detector().bandLeft(), 100);
    EXPECT_EQ(module.detector().bandRight(), 5);
    EXPECT_EQ(module.detector().threshold(), 125);
    EXPECT_TRUE(module.detector().armed());
    EXPECT_EQ(module.detector().beatCount(), 1);
    Spectrum everything;
    everything.fill(255);
    module.Render(everything);
    EXPECT_EQ(module.detector().beatCount(), 1);
}

TEST_F(BeatVisModuleTest, AFrameAfterQuitIsDropped) {
    module.Init();
    module.Quit();
    Spectrum everything;
    everything.fill(255);
    EXPECT_EQ(module.Render(everything), 25);
    EXPECT_EQ(panel.framesShown, 0);
    EXPECT_EQ(module.detector().beatCount(), 0);
}

TEST_F(BeatVisModuleTest, TempoRegulationRunsFromCreationWhateverTheModuleDoes) {
    clock.advance(1000ms);
    EXPECT_EQ(panel.measuredTempo, "0");
    EXPECT_EQ(module.detector().threshold(), 8);
    module.Init();
    module.Quit();
    clock.advance(1000ms);
    EXPECT_EQ(module.detector().threshold(), 124);
}

} // namespace
