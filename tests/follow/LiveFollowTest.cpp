#include "LiveFollow.h"
#include "SynthMusic.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zrv {
namespace {

using namespace zrv::test;
using namespace std::chrono_literals;

// A track being heard: the test says how far it has been heard.
class TrackFeed final : public AudioFeed {
public:
    explicit TrackFeed(std::vector<float> audio) : audio_(std::move(audio)) {}
    int sampleRate() const override { return kRate; }
    int channels() const override { return 1; }
    std::optional<std::int64_t> heardEnd() const override { return heard_; }
    void copyEndingAt(std::int64_t endFrame, std::span<float> out) const override {
        std::int64_t frame = endFrame - std::ssize(out);
        for (float& s : out) {
            s = frame >= 0 && frame < std::ssize(audio_) ? audio_[static_cast<std::size_t>(frame)]
                                                         : 0.0f;
            ++frame;
        }
    }
    void hearUpTo(std::optional<std::int64_t> frame) { heard_ = frame; }

private:
    std::vector<float> audio_;
    std::optional<std::int64_t> heard_ = 0;
};

struct CountingSender final : BeatSender {
    bool postBeat(const std::function<void()>&) override {
        ++beats;
        return true;
    }
    int beats = 0;
};

std::vector<float> kickTrack(double seconds, double bpm) {
    std::vector<float> audio(static_cast<std::size_t>(frameAt(seconds)), 0.0f);
    addKicks(audio, 0.5, seconds - 0.5, bpm);
    return audio;
}

// How many beats the follower fires on the whole track pushed in one go.
int beatsOfWholeTrack(const std::vector<float>& audio) {
    KickFollower follower(kRate);
    return static_cast<int>(follower.push(audio).size());
}

// Polls come every pollMs but the track is heard in jumps of hearMs (a loaded machine's
// late polls, a sound server's large fragments): every sample is taken in once, so the
// beats are those of the whole track.
struct Pacing {
    int pollMs;
    int hearMs;
};
class LiveFollowPacingTest : public ::testing::TestWithParam<Pacing> {};

TEST_P(LiveFollowPacingTest, TakesEverySampleOnceHoweverLateThePolls) {
    const auto audio = kickTrack(10.0, 120.0);
    TrackFeed feed(audio);
    CountingSender sender;
    LiveFollow live(feed, sender);
    MonoTime now{};
    live.poll(now); // the first look starts at the track's start
    const auto step = frameAt(GetParam().hearMs / 1000.0);
    int posted = 0;
    for (std::int64_t heard = 0; heard < std::ssize(audio);) {
        heard = std::min<std::int64_t>(heard + step, std::ssize(audio));
        feed.hearUpTo(heard);
        now += std::chrono::milliseconds(GetParam().pollMs);
        posted += live.poll(now);
    }
    EXPECT_EQ(live.follower().framesPushed(), std::ssize(audio));
    EXPECT_EQ(posted, beatsOfWholeTrack(audio));
    EXPECT_EQ(sender.beats, posted);
}

INSTANTIATE_TEST_SUITE_P(Pacings, LiveFollowPacingTest,
                         ::testing::Values(Pacing{2, 2}, Pacing{2, 5}, Pacing{150, 150},
                                           Pacing{400, 400}),
                         [](const auto& info) {
                             return "Poll" + std::to_string(info.param.pollMs) + "msHear" +
                                    std::to_string(info.param.hearMs) + "ms";
                         });

TEST(LiveFollowTest, APollWithNothingNewTakesNothing) {
    const auto audio = kickTrack(2.0, 120.0);
    TrackFeed feed(audio);
    CountingSender sender;
    LiveFollow live(feed, sender);
    live.poll(MonoTime{} + 1ms);
    feed.hearUpTo(frameAt(1.0));
    live.poll(MonoTime{} + 2ms);
    // The player's clock may step back a little; nothing is taken twice.
    feed.hearUpTo(frameAt(0.99));
    live.poll(MonoTime{} + 3ms);
    feed.hearUpTo(frameAt(1.0));
    live.poll(MonoTime{} + 4ms);
    EXPECT_EQ(live.follower().framesPushed(), frameAt(1.0));
}

TEST(LiveFollowTest, WhileNothingIsAudibleTimePassesAsSilence) {
    const auto audio = kickTrack(6.0, 120.0);
    TrackFeed feed(audio);
    CountingSender sender;
    LiveFollow live(feed, sender);
    MonoTime now{};
    live.poll(now);
    for (std::int64_t heard = 0; heard < frameAt(5.0); heard += frameAt(0.005)) {
        feed.hearUpTo(heard);
        now += 5ms;
        live.poll(now);
    }
    // Paused on a steady pattern: no predicted kick fires into the pause.
    feed.hearUpTo(std::nullopt);
    const int before = sender.beats;
    const auto pushed = live.follower().framesPushed();
    for (int i = 0; i < 400; ++i) {
        now += 5ms;
        live.poll(now);
    }
    EXPECT_EQ(sender.beats, before);
    EXPECT_NEAR(static_cast<double>(live.follower().framesPushed() - pushed),
                static_cast<double>(frameAt(2.0)), 400.0);
}

TEST(LiveFollowTest, AfterAStallOnlyTheNewestSecondIsTakenIn) {
    const auto audio = kickTrack(10.0, 120.0);
    TrackFeed feed(audio);
    CountingSender sender;
    LiveFollow live(feed, sender);
    live.poll(MonoTime{});
    feed.hearUpTo(frameAt(8.0));
    live.poll(MonoTime{} + 8s);
    EXPECT_EQ(live.follower().framesPushed(), frameAt(1.0));
}

} // namespace
} // namespace zrv
