#include "PlayedSamples.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <numeric>
#include <vector>

namespace zrv {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 50000; // 20 us a sample, so every time is exact
constexpr std::size_t kChunk = 512;
constexpr Micros kLatency = 50ms;

// When sample n of a stream written from time zero on is heard.
MonoTime heardAt(std::int64_t n) {
    return MonoTime{} + kLatency + Micros{n * 1'000'000 / kRate};
}

// A player that writes a numbered stream ahead of the listener, chunk by chunk, each chunk
// when its first sample is due at the output.
struct Writer {
    PlayedSamples& played;
    std::int64_t written = 0;
    void writeUpTo(MonoTime now) {
        while (heardAt(written) - kLatency <= now) {
            std::vector<float> chunk(kChunk);
            std::iota(chunk.begin(), chunk.end(), static_cast<float>(written));
            written += static_cast<std::int64_t>(kChunk);
            played.add(chunk, kRate, heardAt(written - 1));
        }
    }
};

// Polls at these intervals, over and over: regular, late, and as a loaded machine's are.
class PlayedSamplesPollTest : public ::testing::TestWithParam<std::vector<int>> {};

TEST_P(PlayedSamplesPollTest, EverySampleIsTakenOnceInOrderAsSoonAsItIsHeardAndNotBefore) {
    PlayedSamples played;
    played.listen();
    Writer writer{played};
    std::vector<float> taken;
    MonoTime now{};
    std::size_t poll = 0;
    while (now < MonoTime{} + 3s) {
        now += Micros{std::chrono::milliseconds(GetParam()[poll++ % GetParam().size()])};
        writer.writeUpTo(now);
        const std::size_t before = taken.size();
        const auto got = played.takeHeard(now, taken);
        ASSERT_EQ(got.frames, taken.size() - before);
        if (got.frames > 0) {
            EXPECT_EQ(got.sampleRate, kRate);
        }
        // Everything heard by now, and nothing later.
        if (!taken.empty()) {
            ASSERT_LE(heardAt(static_cast<std::int64_t>(taken.size()) - 1), now);
        }
        ASSERT_GT(heardAt(static_cast<std::int64_t>(taken.size())), now);
    }
    for (std::size_t i = 0; i < taken.size(); ++i)
        ASSERT_EQ(taken[i], static_cast<float>(i)) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Pacings, PlayedSamplesPollTest,
                         ::testing::Values(std::vector<int>{2}, std::vector<int>{150},
                                           std::vector<int>{2, 2, 37, 1, 0, 2, 400, 3},
                                           std::vector<int>{1000}));

TEST(PlayedSamplesTest, ATakeHoldsOneSampleRate) {
    PlayedSamples played;
    played.listen();
    const std::vector<float> first(100, 1.0f), second(50, 2.0f);
    played.add(first, 44100, MonoTime{} + 1ms);
    played.add(second, 22050, MonoTime{} + 2ms);
    std::vector<float> out;
    const auto a = played.takeHeard(MonoTime{} + 1s, out);
    EXPECT_EQ(a.sampleRate, 44100);
    EXPECT_EQ(a.frames, 100u);
    const auto b = played.takeHeard(MonoTime{} + 1s, out);
    EXPECT_EQ(b.sampleRate, 22050);
    EXPECT_EQ(b.frames, 50u);
    EXPECT_EQ(out.size(), 150u);
}

TEST(PlayedSamplesTest, WhatTheOutputDroppedIsNeverTaken) {
    PlayedSamples played;
    played.listen();
    Writer writer{played};
    writer.writeUpTo(MonoTime{} + 100ms); // heard up to 150 ms; 100 ms of it is heard by now
    played.dropUnheard(MonoTime{} + 100ms);
    std::vector<float> out;
    played.takeHeard(MonoTime{} + 10s, out);
    EXPECT_EQ(static_cast<std::int64_t>(out.size()), (100 - 50) * kRate / 1000 + 1);
}

TEST(PlayedSamplesTest, NothingIsKeptWithoutAListenerAndLittleForOneThatStoppedTaking) {
    PlayedSamples played;
    Writer writer{played};
    writer.writeUpTo(MonoTime{} + 1s);
    std::vector<float> out;
    EXPECT_EQ(played.takeHeard(MonoTime{} + 10s, out).frames, 0u);

    played.listen();
    writer.writeUpTo(MonoTime{} + 10s);
    played.takeHeard(MonoTime{} + 20s, out);
    EXPECT_LE(static_cast<double>(out.size()), PlayedSamples::kMostKeptSeconds * kRate);
    EXPECT_EQ(out.back(), static_cast<float>(writer.written - 1)); // the newest are kept
}

} // namespace
} // namespace zrv
