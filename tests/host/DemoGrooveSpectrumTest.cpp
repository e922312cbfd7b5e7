// The built-in demo as the plug-in sees it through vishost's spectrum.
#include "DemoGroove.h"
#include "SpectrumAnalyzer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace zrv {
namespace {

// The loudest of the detector's default band, bins 0..5, for the window ending at endFrame.
int bandLevel(SpectrumAnalyzer& analyzer, std::int64_t endFrame) {
    std::vector<float> window(SpectrumAnalyzer::kWindowSize);
    for (std::size_t i = 0; i < window.size(); ++i)
        window[i] = DemoGroove::sampleAt(endFrame - static_cast<std::int64_t>(window.size() - i));
    const auto levels = analyzer.analyze(window);
    return *std::max_element(levels.begin(), levels.begin() + 6);
}

TEST(DemoGrooveTest, OnlyTheKickStandsAboveTheDetectorsStartThresholdInItsBand) {
    SpectrumAnalyzer analyzer;
    constexpr std::int64_t ms = DemoGroove::kSampleRate / 1000;
    for (std::int64_t beat = 1; beat <= 4; ++beat) {
        const std::int64_t kick = beat * DemoGroove::kBeatFrames;
        SCOPED_TRACE(beat);
        for (std::int64_t t = 15; t <= 30; t += 5)
            EXPECT_GT(bandLevel(analyzer, kick + t * ms), 200) << t << " ms after the kick";
        // From the end of the detector's 100 ms dead time to the next kick: quiet enough.
        for (std::int64_t t = 95; t < 500; t += 5)
            EXPECT_LT(bandLevel(analyzer, kick + t * ms), 125) << t << " ms after the kick";
    }
}

} // namespace
} // namespace zrv
