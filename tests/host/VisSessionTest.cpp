#include "VisSession.h"
#include "PluginLibrary.h"
#include "VirtualClock.h"
#include "plugins/RecordingPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>

namespace zrv {

using namespace std::chrono_literals;

namespace {

// A feed playing a steady tone on the centre of bin 11.
class ToneFeed final : public AudioFeed {
public:
    int sampleRate() const override { return 48000; }
    int channels() const override { return 2; }
    std::optional<std::int64_t> heardEnd() const override { return 0; }
    void copyEndingAt(std::int64_t, std::span<float> out) const override {
        for (std::size_t n = 0; n < out.size(); ++n)
            out[n] = static_cast<float>(
                0.5 * std::sin(2.0 * std::numbers::pi * 11.0 * static_cast<double>(n) / 1152.0));
    }
};

struct VisSessionTest : ::testing::Test {
    void SetUp() override {
        auto loaded = PluginLibrary::load(std::string(FAKE_PLUGIN_DIR) + "/fake_recording.so");
        ASSERT_NE(loaded.library, nullptr) << loaded.error;
        library = std::move(loaded.library);
        recording = reinterpret_cast<FakeRecordingFn>(library->symbol("fakeRecording"))();
        *recording = FakeRecording{};
        library->module().spectrumNch = 1;
        library->module().delayMs = 25;
        std::memset(library->module().spectrumData, 0, sizeof library->module().spectrumData);
        session = std::make_unique<VisSession>(library->module(), feed, clock);
    }
    void TearDown() override {
        session.reset();
        library.reset();
    }

    VirtualClock clock;
    ToneFeed feed;
    std::unique_ptr<PluginLibrary> library;
    FakeRecording* recording = nullptr;
    std::unique_ptr<VisSession> session;
};

TEST_F(VisSessionTest, InitGetsTheAudioFormatThenRenderComesEveryDelayThenQuitLast) {
    ASSERT_EQ(session->start(), 0);
    EXPECT_EQ(recording->initCalls, 1);
    EXPECT_EQ(recording->renderCallsAtInit, 0);
    EXPECT_EQ(recording->sampleRateAtInit, 48000);
    EXPECT_EQ(recording->channelsAtInit, 2);

    clock.advance(100ms);
    EXPECT_EQ(recording->renderCalls, 5); // at 0, 25, 50, 75, 100
    library->module().delayMs = 50;       // as a plug-in does after a frame
    clock.advance(200ms);
    EXPECT_EQ(recording->renderCalls, 9); // 125 was booked before; 175, 225, 275

    session->stop();
    clock.advance(200ms);
    EXPECT_EQ(recording->quitCalls, 1);
    EXPECT_EQ(recording->rendersAfterQuit, 0);
    session->stop();
    EXPECT_EQ(recording->quitCalls, 1);
}

TEST_F(VisSessionTest, EachChannelAskedForGetsTheSpectrumOfWhatIsHeard) {
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        library->module().spectrumNch = channels;
        *recording = FakeRecording{};
        VisSession run(library->module(), feed, clock);
        ASSERT_EQ(run.start(), 0);
        clock.advance(1ms);
        const auto* bins = recording->spectrum[0];
        EXPECT_EQ(std::max_element(bins, bins + VIS_SPECTRUM_BINS) - bins, 11);
        EXPECT_GT(bins[11], 200);
        const bool secondFilled =
            std::equal(bins, bins + VIS_SPECTRUM_BINS, recording->spectrum[1]);
        EXPECT_EQ(secondFilled, channels == 2);
        run.stop();
    }
}

TEST_F(VisSessionTest, AModuleThatFailsInitGetsNoFramesAndNoQuit) {
    recording->initResult = 7;
    EXPECT_EQ(session->start(), 7);
    clock.advance(100ms);
    session->stop();
    EXPECT_EQ(recording->renderCalls, 0);
    EXPECT_EQ(recording->quitCalls, 0);
}

TEST_F(VisSessionTest, ConfigMayComeBeforeInitAndWhileRunning) {
    session->config();
    ASSERT_EQ(session->start(), 0);
    clock.advance(30ms);
    session->config();
    EXPECT_EQ(recording->configCalls, 2);
    EXPECT_EQ(recording->initCalls, 1);
}

} // namespace
} // namespace zrv
