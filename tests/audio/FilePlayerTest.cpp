#include "FilePlayer.h"
#include "PulseOutput.h"
#include "TempDir.h"
#include "TestWav.h"
#include "WaitUntil.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <mutex>
#include <thread>

namespace zrv {
namespace {

namespace fs = std::filesystem;

// Takes samples at once and keeps them; may refuse to open, like a missing sound server.
class RecordingOutput final : public AudioOutput {
public:
    struct Log {
        std::mutex mutex;
        std::vector<std::pair<int, int>> formats;
        std::vector<float> samples;
        bool refuse = false;
        bool pace = false; // take about a millisecond per write
        std::int64_t latencyUs = 0;
    };
    explicit RecordingOutput(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    std::string open(int rate, int channels) override {
        const std::lock_guard lock(log_->mutex);
        if (log_->refuse)
            return "Connection refused";
        if (log_->formats.empty() || log_->formats.back() != std::pair(rate, channels))
            log_->formats.emplace_back(rate, channels);
        return {};
    }
    bool write(std::span<const float> interleaved) override {
        if (log_->pace)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::lock_guard lock(log_->mutex);
        log_->samples.insert(log_->samples.end(), interleaved.begin(), interleaved.end());
        return true;
    }
    std::int64_t latencyUs() override { return log_->latencyUs; }
    void flush() override {}

private:
    std::shared_ptr<Log> log_;
};

struct FilePlayerTest : ::testing::Test {
    std::unique_ptr<FilePlayer> makePlayer(std::vector<Track> tracks) {
        return std::make_unique<FilePlayer>(Playlist(std::move(tracks)),
                                            std::make_unique<RecordingOutput>(log),
                                            [this](const std::string& sentence) {
                                                const std::lock_guard lock(reportsMutex);
                                                reports.push_back(sentence);
                                            });
    }
    // Generous: the player runs as fast as the recording output lets it.
    static bool waitFor(const std::function<bool()>& done) {
        return test::waitUntil(done, std::chrono::seconds(20), std::chrono::milliseconds(2));
    }
    std::vector<std::string> reported() {
        const std::lock_guard lock(reportsMutex);
        return reports;
    }
    std::string path(const char* name) const { return dir.file(name); }

    const test::TempDir dir;
    std::shared_ptr<RecordingOutput::Log> log = std::make_shared<RecordingOutput::Log>();
    std::mutex reportsMutex;
    std::vector<std::string> reports;
};

TEST_F(FilePlayerTest, PlaysTheListInOrderAndSkipsFilesItCannotPlayWithOneSentenceEach) {
    writeTestWav(path("a.wav"), 44100, 2, 1000, [](long) { return 0.25f; });
    writeTestWav(path("b.wav"), 22050, 1, 500, [](long) { return -0.5f; });
    std::ofstream(path("notes.wav")) << "not a sound file\n";
    fs::create_directories(path("folder.wav"));

    auto player = makePlayer({Track::file(path("a.wav")), Track::file(path("missing.wav")),
                              Track::file(path("notes.wav")), Track::file(path("folder.wav")),
                              Track::file(path("b.wav"))});
    player->start();
    ASSERT_TRUE(waitFor([&] { return player->status() == MediaTransport::Status::Stopped; }));

    const std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->formats, (std::vector<std::pair<int, int>>{{44100, 2}, {22050, 1}}));
    ASSERT_EQ(log->samples.size(), 2500u);
    EXPECT_NEAR(log->samples.front(), 0.25f, 1e-3);
    EXPECT_NEAR(log->samples.back(), -0.5f, 1e-3);
    const auto sentences = reported();
    ASSERT_EQ(sentences.size(), 3u);
    EXPECT_EQ(sentences[0], "Cannot play " + path("missing.wav") + ": No such file or directory.");
    EXPECT_EQ(sentences[1].rfind("Cannot play " + path("notes.wav") + ": not a sound format", 0),
              0u);
    EXPECT_EQ(sentences[2], "Cannot play " + path("folder.wav") + ": it is not a regular file.");
    EXPECT_EQ(player->trackIndex(), 0u); // back at the start of the list, as after Stop
}

TEST_F(FilePlayerTest, AListenerGetsEachSampleHandedToTheOutputOnceInItsMonoMix) {
    writeTestWav(path("a.wav"), 44100, 2, 20000,
                 [](long i) { return static_cast<float>(i % 100) / 200.0f; });
    auto player = makePlayer({Track::file(path("a.wav"))});
    player->played().listen();
    player->start();
    ASSERT_TRUE(waitFor([&] { return player->status() == MediaTransport::Status::Stopped; }));

    std::vector<float> heard;
    player->played().takeHeard(monotonicNow() + std::chrono::hours(1), heard);
    const std::lock_guard lock(log->mutex);
    ASSERT_EQ(heard.size() * 2, log->samples.size());
    for (std::size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], (log->samples[2 * i] + log->samples[2 * i + 1]) / 2.0f) << i;
}

TEST_F(FilePlayerTest, VolumeScalesWhatIsPlayedButNotWhatTheSpectrumSees) {
    writeTestWav(path("a.wav"), 44100, 2, 441000, [](long i) { return i % 2 ? 0.5f : -0.5f; });
    log->pace = true;
    log->latencyUs = 20'000;
    auto player = makePlayer({Track::file(path("a.wav"))});
    player->setVolume(1.5); // clamped
    EXPECT_EQ(player->volume(), 1.0);
    player->setVolume(0.25);
    player->start();
    ASSERT_TRUE(waitFor([&] { return player->framesPlayed() > 5000; }));

    std::vector<float> heard(4);
    player->copyHeard(heard);
    for (std::size_t i = 0; i < heard.size(); ++i)
        EXPECT_NEAR(std::abs(heard[i]), 0.5f, 1e-3) << i;
    {
        const std::lock_guard lock(log->mutex);
        EXPECT_NEAR(std::abs(log->samples.back()), 0.125f, 1e-3);
    }
    // Stopped, nothing is heard: the last sound must not linger in the spectrum.
    player->stop();
    ASSERT_TRUE(waitFor([&] {
        player->copyHeard(heard);
        return std::all_of(heard.begin(), heard.end(), [](float s) { return s == 0.0f; });
    }));
}

TEST_F(FilePlayerTest, WithoutASoundServerItPlaysSilentlyInRealTimeAndSaysSoOnce) {
    writeTestWav(path("a.wav"), 8000, 1, 400, [](long) { return 0.1f; }); // 50 ms
    writeTestWav(path("b.wav"), 8000, 2, 400, [](long) { return 0.1f; });
    log->refuse = true;
    auto player = makePlayer({Track::file(path("a.wav")), Track::file(path("b.wav"))});
    player->start();
    ASSERT_TRUE(waitFor([&] { return player->status() == MediaTransport::Status::Stopped; }));
    EXPECT_EQ(player->framesPlayed(), 800);
    const auto sentences = reported();
    ASSERT_EQ(sentences.size(), 1u);
    EXPECT_EQ(sentences[0],
              "No sound server to play to (Connection refused); playing silently in real time.");
}

TEST_F(FilePlayerTest, TransportCommandsMoveThroughTheListAndChangeTheStatus) {
    writeTestWav(path("a.wav"), 44100, 1, 441000, [](long) { return 0.1f; }); // 10 s
    log->pace = true;
    auto player = makePlayer({Track::demo(), Track::file(path("a.wav"))});
    EXPECT_EQ(player->status(), MediaTransport::Status::Stopped);
    player->start();
    EXPECT_EQ(player->status(), MediaTransport::Status::Playing);
    ASSERT_TRUE(waitFor([&] { return player->framesPlayed() > 0; }));

    player->next();
    EXPECT_EQ(player->trackIndex(), 1u);
    player->next(); // already the last one
    EXPECT_EQ(player->trackIndex(), 1u);
    player->pause();
    EXPECT_EQ(player->status(), MediaTransport::Status::Paused);
    player->play();
    player->seek(-60'000'000); // before the start: stays at the start
    EXPECT_TRUE(waitFor([&] { return player->positionUs() >= 0; }));
    player->previous();
    EXPECT_EQ(player->trackIndex(), 0u);
    player->previous(); // the first one starts over
    EXPECT_EQ(player->trackIndex(), 0u);
    player->stop();
    EXPECT_EQ(player->status(), MediaTransport::Status::Stopped);
    EXPECT_EQ(player->positionUs(), 0);
}

TEST_F(FilePlayerTest, SeeksFarPastEitherEndStopAtTheEnds) {
    constexpr long kFrames = 8000 * 60; // a minute each
    writeTestWav(path("a.wav"), 8000, 1, kFrames, [](long) { return 0.1f; });
    writeTestWav(path("b.wav"), 8000, 1, kFrames, [](long) { return -0.1f; });
    log->pace = true;
    auto player = makePlayer({Track::file(path("a.wav")), Track::file(path("b.wav"))});
    player->start();
    ASSERT_TRUE(waitFor([&] { return player->framesPlayed() > 8000; }));

    // Before the start is the start.
    player->seek(std::numeric_limits<std::int64_t>::min());
    player->seek(-1);
    ASSERT_TRUE(waitFor([&] { return player->positionUs() < 500'000; }));
    EXPECT_EQ(player->trackIndex(), 0u);

    // Past the end is the end: the next track follows long before the first could end.
    player->seek(std::numeric_limits<std::int64_t>::max());
    player->seek(std::numeric_limits<std::int64_t>::max());
    ASSERT_TRUE(waitFor([&] { return player->trackIndex() == 1u; }));
    const std::lock_guard lock(log->mutex);
    EXPECT_LT(log->samples.size(), static_cast<std::size_t>(kFrames));
}

TEST_F(FilePlayerTest, AFormatNoSoundDeviceTakesIsOneSentenceAndTheNextFilePlays) {
    struct Case {
        const char* name;
        int rate;
    };
    const Case cases[] = {{"megahertz.wav", 1'000'000}, {"huge.wav", 2'147'483'647}};
    std::vector<Track> tracks;
    for (const Case& c : cases) {
        writeTestWav(path(c.name), c.rate, 2, 100, [](long) { return 0.5f; });
        tracks.push_back(Track::file(path(c.name)));
    }
    writeTestWav(path("fine.wav"), 44100, 2, 300, [](long) { return 0.25f; });
    tracks.push_back(Track::file(path("fine.wav")));

    auto player = makePlayer(tracks);
    player->start();
    ASSERT_TRUE(waitFor([&] { return player->status() == MediaTransport::Status::Stopped; }));
    const auto sentences = reported();
    ASSERT_EQ(sentences.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(sentences[i], "Cannot play " + path(cases[i].name) + ": its sample rate of " +
                                    std::to_string(cases[i].rate) +
                                    " Hz is beyond what a sound device plays (1 to 384000 Hz).");
    const std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->formats, (std::vector<std::pair<int, int>>{{44100, 2}}));
    EXPECT_EQ(log->samples.size(), 600u);
}

// The sound server's client library asserts on formats it cannot take; the output says
// so in words before anything reaches it, with or without a server.
TEST(PulseOutputTest, RefusesFormatsTheSoundServerCannotTakeInsteadOfAborting) {
    const std::pair<int, int> formats[] = {{1'000'000, 2}, {2'147'483'647, 2}, {0, 2},
                                           {-44100, 2},    {44100, 0},         {44100, 33}};
    for (const auto& [rate, channels] : formats) {
        SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(channels) + " channels");
        PulseOutput output;
        EXPECT_FALSE(output.unplayable(rate, channels).empty());
        EXPECT_FALSE(output.open(rate, channels).empty());
    }
}

} // namespace
} // namespace zrv
