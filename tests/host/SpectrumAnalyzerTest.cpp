#include "SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace zrv {
namespace {

constexpr double kRate = 44100.0;

std::vector<float> sine(double frequency, double amplitude) {
    std::vector<float> samples(SpectrumAnalyzer::kWindowSize);
    for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency *
                                                             static_cast<double>(n) / kRate));
    return samples;
}

double binCentre(int bin) {
    return bin * kRate / SpectrumAnalyzer::kWindowSize;
}

std::size_t peakBin(const SpectrumAnalyzer::Levels& levels) {
    return static_cast<std::size_t>(std::max_element(levels.begin(), levels.end()) -
                                    levels.begin());
}

TEST(SpectrumAnalyzerTest, ASinePeaksInTheBinThatCoversItsFrequency) {
    SpectrumAnalyzer analyzer;
    // Bin k covers about k x rate / 1152 Hz: a kick's fundamental, a bass note, a voice, a hi-hat.
    for (const double frequency : {60.0, 110.0, 440.0, 1000.0, 8000.0}) {
        SCOPED_TRACE(frequency);
        const auto levels = analyzer.analyze(sine(frequency, 0.5));
        const auto expected = static_cast<std::size_t>(
            std::lround(frequency * SpectrumAnalyzer::kWindowSize / kRate));
        EXPECT_EQ(peakBin(levels), expected);
    }
}

TEST(SpectrumAnalyzerTest, TheLevelScaleTableHolds) {
    struct Case {
        const char* what;
        double amplitude;
        int level;
    };
    const Case cases[] = {
        {"full-scale sine", 1.0, 255},
        {"sine 20 dB lower", 0.1, 170},
        {"sine 40 dB lower", 0.01, 85},
        {"silence", 0.0, 0},
    };
    SpectrumAnalyzer analyzer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto levels = analyzer.analyze(sine(binCentre(20), c.amplitude));
        EXPECT_EQ(levels[20], c.level);
    }
}

TEST(SpectrumAnalyzerTest, LevelsAreClampedAtBothEndsOfTheDecibelRange) {
    EXPECT_EQ(SpectrumAnalyzer::levelForDb(6.0), 255);
    EXPECT_EQ(SpectrumAnalyzer::levelForDb(0.0), 255);
    EXPECT_EQ(SpectrumAnalyzer::levelForDb(-60.0), 0);
    EXPECT_EQ(SpectrumAnalyzer::levelForDb(-120.0), 0);
}

TEST(SpectrumAnalyzerTest, FarBinsOfASineStayNearTheFloor) {
    SpectrumAnalyzer analyzer;
    const auto levels = analyzer.analyze(sine(binCentre(3), 1.0));
    // The Hann window's side lobes fall fast: ten bins away nothing is left to speak of.
    for (std::size_t k = 13; k < SpectrumAnalyzer::kBins; ++k)
        ASSERT_LT(levels[k], 20) << "bin " << k;
}

} // namespace
} // namespace zrv
