#include "LiveFollow.h"
#include "KickFollower.h"
#include "SynthMusic.h"

#include <VirtualClock.h>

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

// A follower listening to a kick track at 120 BPM that the test plays on.
struct Listening {
    explicit Listening(double seconds)
        : audio(kickTrack(seconds, 120.0)), feed(audio), live(feed, sender) {
        live.poll(now); // the first look starts at the track's start
    }
    // Hears the track on up to `upTo` in jumps of `step` frames, with a poll after each
    // `every`; returns the beats posted.
    int play(std::int64_t upTo, std::int64_t step, Micros every) {
        int posted = 0;
        for (std::int64_t heard = feed.heardEnd().value_or(0); heard < upTo;) {
            heard = std::min(heard + step, upTo);
            feed.hearUpTo(heard);
            now += every;
            posted += live.poll(now);
        }
        return posted;
    }

    std::vector<float> audio;
    TrackFeed feed;
    CountingSender sender;
    LiveFollow live;
    MonoTime now{};
};

// Polls come every pollMs but the track is heard in jumps of hearMs (a loaded machine's
// late polls, a sound server's large fragments): every sample is taken in once, so the
// beats are those of the whole track.
struct Pacing {
    int pollMs;
    int hearMs;
};
class LiveFollowPacingTest : public ::testing::TestWithParam<Pacing> {};

TEST_P(LiveFollowPacingTest, TakesEverySampleOnceHoweverLateThePolls) {
    Listening listening(10.0);
    const auto length = std::ssize(listening.audio);
    const int posted = listening.play(length, frameAt(GetParam().hearMs / 1000.0),
                                      std::chrono::milliseconds(GetParam().pollMs));
    EXPECT_EQ(listening.live.follower().framesPushed(), length);
    EXPECT_EQ(posted, beatsOfWholeTrack(listening.audio));
    EXPECT_EQ(listening.sender.beats, posted);
}

INSTANTIATE_TEST_SUITE_P(Pacings, LiveFollowPacingTest,
                         ::testing::Values(Pacing{2, 2}, Pacing{2, 5}, Pacing{150, 150},
                                           Pacing{400, 400}),
                         [](const auto& info) {
                             return "Poll" + std::to_string(info.param.pollMs) + "msHear" +
                                    std::to_string(info.param.hearMs) + "ms";
                         });

// With our own player, the follower takes what the player handed the sound server, by its
// play time: the player's idea of the audible frame may run ahead of what it wrote or step
// back (a loaded machine), and the polls may come late, yet each sample is heard once.
TEST(LiveFollowTest, ThePlayersSamplesAreHeardOnceWhateverTheClockAndThePollsDo) {
    const std::vector<float> audio = kickTrack(10.0, 120.0);
    TrackFeed clock(audio); // audible all along, but wrong: its frame is never looked at
    clock.hearUpTo(0);
    PlayedSamples played;
    CountingSender sender;
    LiveFollow live(clock, sender, &played);
    const Micros latency = 60ms;
    const std::size_t chunk = 512;
    MonoTime now{};
    std::size_t written = 0;
    const int delays[] = {2, 2, 31, 2, 0, 170, 2, 5};
    for (std::size_t poll = 0; written < audio.size() || now < MonoTime{} + 11s; ++poll) {
        now += std::chrono::milliseconds(delays[poll % std::size(delays)]);
        // The player writes in bursts ahead of the output, as its thread gets the processor.
        while (written < audio.size() &&
               frameAt(std::chrono::duration<double>(now.time_since_epoch()).count()) >
                   static_cast<std::int64_t>(written)) {
            const std::size_t n = std::min(chunk, audio.size() - written);
            written += n;
            const Micros lastAt{static_cast<std::int64_t>(written - 1) * 1'000'000 / kRate};
            played.add(std::span(audio).subspan(written - n, n), kRate,
                       MonoTime{} + lastAt + latency);
        }
        // Ahead of what was written, behind it, or nothing audible at all (a late writer).
        const std::int64_t frames[] = {static_cast<std::int64_t>(written) + 9000,
                                       static_cast<std::int64_t>(written / 2), -1};
        const std::int64_t frame = frames[poll % std::size(frames)];
        clock.hearUpTo(frame < 0 ? std::nullopt : std::optional(frame));
        live.poll(now);
    }
    EXPECT_EQ(live.follower().framesPushed(), std::ssize(audio));
    EXPECT_EQ(sender.beats, beatsOfWholeTrack(audio));
}

TEST(LiveFollowTest, WhileThePlayerIsPausedTimePassesAsSilence) {
    TrackFeed clock({});
    PlayedSamples played;
    CountingSender sender;
    LiveFollow live(clock, sender, &played);
    const std::vector<float> chunk(441, 0.1f);
    played.add(chunk, kRate, MonoTime{} + 10ms);
    live.poll(MonoTime{} + 20ms);
    EXPECT_EQ(live.follower().framesPushed(), 441);
    played.dropUnheard(MonoTime{} + 20ms); // paused
    live.poll(MonoTime{} + 1020ms);
    EXPECT_EQ(live.follower().framesPushed(), 441 + frameAt(1.0));
}

TEST(LiveFollowTest, APollWithNothingNewTakesNothing) {
    Listening listening(2.0);
    listening.play(frameAt(1.0), frameAt(1.0), 1ms);
    // The player's clock may step back a little; nothing is taken twice.
    listening.feed.hearUpTo(frameAt(0.99));
    listening.live.poll(listening.now + 1ms);
    listening.feed.hearUpTo(frameAt(1.0));
    listening.live.poll(listening.now + 2ms);
    EXPECT_EQ(listening.live.follower().framesPushed(), frameAt(1.0));
}

TEST(LiveFollowTest, WhileNothingIsAudibleTimePassesAsSilence) {
    Listening listening(6.0);
    listening.play(frameAt(5.0), frameAt(0.005), 5ms);
    // Paused on a steady pattern: no predicted kick fires into the pause.
    listening.feed.hearUpTo(std::nullopt);
    const int before = listening.sender.beats;
    const auto pushed = listening.live.follower().framesPushed();
    for (int i = 0; i < 400; ++i) {
        listening.now += 5ms;
        listening.live.poll(listening.now);
    }
    EXPECT_EQ(listening.sender.beats, before);
    EXPECT_NEAR(static_cast<double>(listening.live.follower().framesPushed() - pushed),
                static_cast<double>(frameAt(2.0)), 400.0);
}

TEST(LiveFollowTest, AfterAStallOnlyTheNewestSecondIsTakenIn) {
    Listening listening(10.0);
    listening.play(frameAt(8.0), frameAt(8.0), 8s);
    EXPECT_EQ(listening.live.follower().framesPushed(), frameAt(1.0));
}

// The beat grid heard in real time on the virtual clock, polled every 5 ms; the moments the
// beats are to reach the lights: when posted, or the moment a timed beat carries.
std::vector<long long> beatGridPosts(const std::vector<float>& audio, std::optional<Micros> ahead,
                                     std::int64_t silenceFrom = -1) {
    struct TimedSender final : BeatSender {
        explicit TimedSender(const VirtualClock& c) : clock(c) {}
        bool postBeat(const std::function<void()>&) override {
            posts.push_back(clock.elapsed().count());
            return true;
        }
        bool postBeatAt(MonoTime due, const std::function<void()>&) override {
            EXPECT_GE(due - clock.now(), kTimedBeatLead - 5ms) << "sent ahead of its moment";
            posts.push_back(due.time_since_epoch().count());
            return true;
        }
        const VirtualClock& clock;
        std::vector<long long> posts;
    };
    VirtualClock clock;
    TrackFeed feed(audio);
    TimedSender sender(clock);
    LiveFollow live(feed, sender, nullptr, Follower::What::Beats);
    if (ahead)
        live.postAhead(clock, *ahead);
    live.poll(clock.now());
    while (clock.elapsed() < Micros(std::llround(double(audio.size()) / kRate * 1e6))) {
        clock.advance(5ms);
        const auto heard = frameAt(std::chrono::duration<double>(clock.elapsed()).count());
        feed.hearUpTo(silenceFrom >= 0 && heard > silenceFrom ? std::nullopt
                                                              : std::optional(heard));
        live.poll(clock.now());
    }
    return sender.posts;
}

TEST(LiveFollowTest, BeatsKnownAheadArePostedThatMuchEarlyAndOnce) {
    const std::vector<float> audio = kickTrack(12.0, 120.0);
    const auto onTime = beatGridPosts(audio, std::nullopt);
    const auto early = beatGridPosts(audio, 40ms);
    ASSERT_GE(onTime.size(), 10u);
    ASSERT_EQ(early.size(), onTime.size());
    // Once the grid is placed ahead, each beat goes out 40 ms before it would have: less
    // the poll's own lag of at most 5 ms.
    int ahead = 0;
    for (std::size_t i = 0; i < onTime.size(); ++i) {
        const long long by = onTime[i] - early[i];
        EXPECT_TRUE(by == 0 || (by >= 40'000 && by <= 45'000)) << i << ": " << by;
        ahead += by > 0;
    }
    EXPECT_GE(ahead, int(onTime.size()) - 3);
}

TEST(LiveFollowTest, WhenTheMusicStopsAtMostTheBeatAlreadyDueGoesOutEarly) {
    const std::vector<float> audio = kickTrack(16.0, 120.0);
    const std::int64_t stop = frameAt(10.25); // a quarter beat after a kick
    const auto onTime = beatGridPosts(audio, std::nullopt, stop);
    const auto early = beatGridPosts(audio, 40ms, stop);
    const auto after = [](const std::vector<long long>& posts) {
        return std::count_if(posts.begin(), posts.end(),
                             [](long long t) { return t > 10'250'000; });
    };
    EXPECT_LE(after(onTime), 1); // the grid falls silent within a beat
    EXPECT_LE(after(early), after(onTime) + 1);
}

} // namespace
} // namespace zrv
