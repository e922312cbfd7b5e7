#include "BeatNet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace zrv {
namespace {

// What tools/beat-train/train.py feeds its network for the reference: a noise burst every
// half second over a quiet 220 Hz tone, 3 s at 44.1 kHz, the noise from the same generator.
std::vector<float> referenceSignal() {
    constexpr int kRate = 44100;
    std::vector<float> out(3 * kRate);
    std::uint64_t x = 12345;
    for (std::size_t i = 0; i < out.size(); ++i) {
        x = (1103515245 * x + 12345) % 2147483648;
        const double noise = static_cast<double>(x) / 1073741824.0 - 1.0;
        const auto since = static_cast<double>(i % (kRate / 2));
        out[i] = static_cast<float>(
            0.5 * noise * std::exp(-since / 2000.0) +
            0.1 * std::sin(2 * std::numbers::pi * 220 * static_cast<double>(i) / kRate));
    }
    return out;
}

struct Row {
    double band0, rise0, beat, downbeat;
};

std::vector<Row> referenceRows() {
    std::ifstream in(std::string(ZRV_FOLLOW_TEST_DATA) + "/beatnet_reference.txt");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        int frame = 0;
        Row r{};
        words >> frame >> r.band0 >> r.rise0 >> r.beat >> r.downbeat;
        rows.push_back(r);
    }
    return rows;
}

// The C++ front end and network say what the training script's did, frame by frame (the
// script computes in float32, this in double: a few parts in ten thousand apart).
TEST(BeatNetTest, SaysWhatTheTrainingScriptSaysOnTheReference) {
    const auto rows = referenceRows();
    const auto signal = referenceSignal();
    ASSERT_EQ(rows.size(), signal.size() / BeatNet::kHop);
    BeatNet net;
    double beatOnBursts = 0.0;
    double beatBetween = 0.0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto a = net.push(std::span(signal).subspan(k * BeatNet::kHop, BeatNet::kHop));
        SCOPED_TRACE("frame " + std::to_string(k));
        EXPECT_NEAR(net.features()[0], rows[k].band0, 1e-4);
        EXPECT_NEAR(net.features()[BeatNet::bands()], rows[k].rise0, 1e-4);
        EXPECT_NEAR(a.beat, rows[k].beat, 2e-3);
        EXPECT_NEAR(a.downbeat, rows[k].downbeat, 2e-3);
        (k % 50 == 0 ? beatOnBursts : beatBetween) += a.beat;
    }
    // Not only equal: the activation is not flat, so a wrong tap or weight order would show.
    EXPECT_GT(beatOnBursts / 6, 2 * beatBetween / static_cast<double>(rows.size() - 6));
}

} // namespace
} // namespace zrv
