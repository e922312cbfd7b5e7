#include "PitchClasses.h"
#include "SynthMusic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

namespace zrv {
namespace {

using test::frameAt;
using test::kRate;

// The last profile taken over half a second of `audio`, fed in blocks of 300 frames.
PitchClasses::Profile lastProfile(const std::vector<float>& audio) {
    PitchClasses pitch(kRate);
    std::optional<PitchClasses::Profile> last;
    const std::span<const float> all(audio);
    for (std::size_t at = 0; at < all.size(); at += 300)
        if (auto p = pitch.push(all.subspan(at, std::min<std::size_t>(300, all.size() - at))))
            last = p;
    EXPECT_TRUE(last.has_value());
    return last.value_or(PitchClasses::Profile{});
}

std::vector<float> chord(std::vector<double> hz) {
    std::vector<float> audio(static_cast<std::size_t>(frameAt(0.5)), 0.0f);
    test::addChord(audio, 0.0, 1.0, hz, 0.3, 0.01);
    return audio;
}

TEST(PitchClassesTest, EachToneCountsForItsOwnPitchClass) {
    struct Case {
        double hz;
        std::size_t pitchClass; // C = 0
    };
    for (const auto& c : {Case{110.0, 9}, Case{261.6, 0}, Case{392.0, 7}, Case{1480.0, 6}}) {
        SCOPED_TRACE(c.hz);
        const auto p = lastProfile(chord({c.hz}));
        EXPECT_EQ(std::max_element(p.begin(), p.end()) - p.begin(),
                  static_cast<std::ptrdiff_t>(c.pitchClass));
    }
}

TEST(PitchClassesTest, ChangesWhereTheChordDoesAndNotWhereItIsLouder) {
    const auto a = lastProfile(chord({220.0, 277.2, 329.6}));
    const auto d = lastProfile(chord({293.7, 370.0, 440.0}));
    auto louderA = chord({220.0, 277.2, 329.6});
    for (float& x : louderA)
        x *= 2.0f;
    EXPECT_LT(PitchClasses::change(a, lastProfile(louderA)), 0.01);
    EXPECT_GT(PitchClasses::change(a, d), 0.2);
    // Silence has no harmony to change from: no change, and no NaN.
    EXPECT_EQ(PitchClasses::change(a, lastProfile(std::vector<float>(22050, 0.0f))), 0.0);
}

} // namespace
} // namespace zrv
