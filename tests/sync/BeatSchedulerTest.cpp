#include <BeatScheduler.h>
#include <VirtualClock.h>

#include <gtest/gtest.h>

#include <vector>

namespace zrv {
namespace {

MonoTime at(long long micros) {
    return MonoTime(Micros(micros));
}

struct Fired {
    std::int64_t number;
    long long firedAt; // microseconds on the virtual clock
    long long beatTime;
    int beatInBar;
};

class BeatSchedulerTest : public ::testing::Test {
protected:
    explicit BeatSchedulerTest(Micros ahead = Micros(0))
        : scheduler(clock, ahead, [this](const ScheduledBeat& beat) {
              fired.push_back({beat.number, clock.elapsed().count(),
                               beat.time.time_since_epoch().count(), beat.beatInBar});
          }) {}

    // 120 BPM with beat `anchorBeat` at `anchorMicros`, playing since `starts`.
    static ClockState playing(double bpm, double anchorBeat, long long anchorMicros,
                              std::uint64_t starts = 1, double startBeat = -1e9) {
        ClockState state;
        state.playing = true;
        state.timeline = {bpm, anchorBeat, at(anchorMicros)};
        state.startBeat = startBeat;
        state.starts = starts;
        return state;
    }

    VirtualClock clock;
    std::vector<Fired> fired;
    BeatScheduler scheduler;
};

TEST_F(BeatSchedulerTest, FiresEachBeatOnItsMomentWithItsPlaceInTheBar) {
    scheduler.follow(playing(120, 0, 100'000));
    clock.advance(Micros(2'000'000));
    ASSERT_EQ(fired.size(), 4u);
    for (std::size_t i = 0; i < fired.size(); ++i) {
        EXPECT_EQ(fired[i].number, std::int64_t(i));
        EXPECT_EQ(fired[i].firedAt, 100'000 + 500'000 * (long long)i);
        EXPECT_EQ(fired[i].beatTime, fired[i].firedAt);
        EXPECT_EQ(fired[i].beatInBar, int(i));
    }
}

TEST_F(BeatSchedulerTest, ATempoChangeMovesTheNextBeatAndNoBeatTwice) {
    scheduler.follow(playing(120, 0, 0));
    clock.advance(Micros(600'000)); // beats 0 and 1 fired
    // The clock speeds up to 150 BPM, re-anchored: beat 1.25 is now.
    scheduler.follow(playing(150, 1.25, 600'000));
    clock.advance(Micros(1'000'000));
    ASSERT_GE(fired.size(), 4u);
    EXPECT_EQ(fired[2].number, 2);
    EXPECT_EQ(fired[2].firedAt, 600'000 + 300'000);
    EXPECT_EQ(fired[3].firedAt - fired[2].firedAt, 400'000);
    for (std::size_t i = 1; i < fired.size(); ++i)
        EXPECT_EQ(fired[i].number, fired[i - 1].number + 1);
}

TEST_F(BeatSchedulerTest, AClockThatSlipsBackDoesNotRepeatABeat) {
    scheduler.follow(playing(120, 0, 0));
    clock.advance(Micros(10'000)); // beat 0 fired at 0
    // The clock now says beat 0 is still 20 ms away.
    scheduler.follow(playing(120, 0, 30'000));
    clock.advance(Micros(600'000));
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[1].number, 1);
    EXPECT_EQ(fired[1].firedAt, 530'000);
}

TEST_F(BeatSchedulerTest, AClockThatJumpsForwardSkipsABeatRatherThanFiringTwoInARow) {
    scheduler.follow(playing(120, 0, 0));
    clock.advance(Micros(100'000)); // beat 0 at 0
    // Beat 1 suddenly 50 ms away: 150 ms after beat 0, too close to it.
    scheduler.follow(playing(120, 1, 150'000));
    clock.advance(Micros(1'000'000));
    ASSERT_GE(fired.size(), 2u);
    EXPECT_EQ(fired[1].number, 2);
    EXPECT_EQ(fired[1].firedAt, 650'000);
}

TEST_F(BeatSchedulerTest, StopSilencesAndStartBeginsAtTheStartBeat) {
    scheduler.follow(playing(120, 0, 0));
    clock.advance(Micros(700'000)); // beats 0, 1
    ClockState stopped = playing(120, 0, 0);
    stopped.playing = false;
    scheduler.follow(stopped);
    clock.advance(Micros(2'000'000));
    EXPECT_EQ(fired.size(), 2u);
    // Started again with the downbeat, beat 8, at 3.0 s; earlier beats of the timeline stay
    // silent.
    scheduler.follow(playing(120, 8, 3'000'000, 2, 8));
    clock.advance(Micros(400'000));
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[2].number, 8);
    EXPECT_EQ(fired[2].firedAt, 3'000'000);
    EXPECT_EQ(fired[2].beatInBar, 0);
}

TEST_F(BeatSchedulerTest, ABeatJustPastStillFiresButOneLongGoneDoesNot) {
    // Beat 0 was 100 ms ago (less than a quarter beat): it fires now. Beat 1 at 400 ms.
    clock.advance(Micros(1'000'000));
    scheduler.follow(playing(120, 0, 900'000));
    clock.advance(Micros(0));
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].number, 0);
    EXPECT_EQ(fired[0].firedAt, 1'000'000);
    // A clock whose beat passed 200 ms ago lets it go and waits for the next.
    scheduler.follow(playing(120, 10, 800'000, 2));
    clock.advance(Micros(0));
    EXPECT_EQ(fired.size(), 1u);
    clock.advance(Micros(300'000));
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[1].number, 11);
}

TEST_F(BeatSchedulerTest, NoBeatBeyondWhatTheClockVouchesFor) {
    ClockState state = playing(120, 0, 0);
    state.endBeat = 1.5;
    scheduler.follow(state);
    clock.advance(Micros(3'000'000));
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_FALSE(scheduler.pending());
}

class AheadTest : public BeatSchedulerTest {
protected:
    AheadTest() : BeatSchedulerTest(Micros(5'000)) {}
};

TEST_F(AheadTest, FiresEachBeatThatMuchEarlyAndSaysItsOwnMoment) {
    scheduler.follow(playing(128, 4, 1'000'000, 1, 4));
    clock.advance(Micros(1'500'000));
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].firedAt, 995'000);
    EXPECT_EQ(fired[0].beatTime, 1'000'000);
    EXPECT_EQ(fired[1].firedAt, 1'000'000 + 468'750 - 5'000);
    EXPECT_EQ(fired[0].beatInBar, 0);
    EXPECT_EQ(fired[1].beatInBar, 1);
}

TEST(BeatInBar, CountsFromTheDownbeatAlsoBeforeBeatZero) {
    EXPECT_EQ(beatInBar(0, 4), 0);
    EXPECT_EQ(beatInBar(7, 4), 3);
    EXPECT_EQ(beatInBar(-1, 4), 3);
    EXPECT_EQ(beatInBar(5, 3), 2);
    EXPECT_EQ(beatInBar(5, 0), 0);
}

} // namespace
} // namespace zrv
