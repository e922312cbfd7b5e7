#include "SampleAligner.h"

#include <gtest/gtest.h>

namespace zrv {
namespace {

constexpr std::size_t kWindow = 64;

// A stream that never repeats itself within a window.
std::vector<float> ramp(std::size_t frames) {
    std::vector<float> stream(frames);
    for (std::size_t i = 0; i < frames; ++i)
        stream[i] = static_cast<float>(i % 1000) * 0.001f + 0.0005f;
    return stream;
}

std::span<const float> windowEndingAt(const std::vector<float>& stream, std::size_t end) {
    return std::span(stream).subspan(end - kWindow, kWindow);
}

struct Look {
    std::size_t end;      // the window ends at this frame of the stream
    std::size_t expected; // what the clock suggests came since the last look
};

TEST(SampleAlignerTest, GivesBackTheStreamWhateverTheClockGuessed) {
    const auto stream = ramp(1000);
    // The same frames seen early, late, twice in a row, and with the guess far off.
    const std::vector<Look> looks = {{64, 0},   {70, 6},   {70, 6},  {100, 5},
                                     {101, 40}, {160, 59}, {200, 0}, {203, 63}};
    SampleAligner aligner(kWindow);
    std::vector<float> heard;
    for (const auto& look : looks) {
        const auto fresh = aligner.next(windowEndingAt(stream, look.end), look.expected);
        heard.insert(heard.end(), fresh.begin(), fresh.end());
    }
    EXPECT_EQ(heard, std::vector<float>(stream.begin(), stream.begin() + 203));
}

TEST(SampleAlignerTest, AGapLongerThanTheWindowTakesTheWholeWindow) {
    const auto stream = ramp(1000);
    SampleAligner aligner(kWindow);
    aligner.next(windowEndingAt(stream, 64), 0);
    const auto fresh = aligner.next(windowEndingAt(stream, 500), 436);
    EXPECT_EQ(std::vector<float>(fresh.begin(), fresh.end()),
              std::vector<float>(stream.begin() + 436, stream.begin() + 500));
}

TEST(SampleAlignerTest, InSilenceTheClocksGuessIsTaken) {
    const std::vector<float> silence(kWindow, 0.0f);
    SampleAligner aligner(kWindow);
    aligner.next(silence, 0);
    EXPECT_EQ(aligner.next(silence, 17).size(), 17u);
    EXPECT_EQ(aligner.next(silence, 0).size(), 0u);
}

} // namespace
} // namespace zrv
