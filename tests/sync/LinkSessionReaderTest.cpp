#include <BeatScheduler.h>
#include <LinkSessionReader.h>
#include <LinkTime.h>
#include <VirtualClock.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zrv {
namespace {

// A Link session as its peers make it: a tempo with one beat pinned to a moment, and the
// shared start/stop. Moments in microseconds on our clock.
struct Session {
    std::size_t peers = 1;
    double bpm = 120.0;
    double beat0 = 0.0;
    long long time0 = 0;
    bool sharedPlaying = false;
    double startStopBeat = 0.0;

    double beatAt(long long micros) const { return beat0 + double(micros - time0) * bpm / 60e6; }
    LinkLook at(long long micros) const {
        return {peers, sharedPlaying, bpm, beatAt(micros), startStopBeat, MonoTime(Micros(micros))};
    }
    // A peer changes the tempo: the beat at that moment stays where it is.
    void setTempo(long long micros, double to) {
        beat0 = beatAt(micros);
        time0 = micros;
        bpm = to;
    }
    void startStop(long long micros, bool playing) {
        sharedPlaying = playing;
        startStopBeat = beatAt(micros);
    }
};

struct Change {
    long long micros;
    std::function<void(Session&, long long)> apply;
};

struct Heard {
    std::vector<ScheduledBeat> beats;
    std::vector<long long> firedAt;
    std::vector<std::string> said;
    ClockState state;
    std::string heard;
};

// Looks at the session every 5 ms as LinkClock does, the changes made at their moments, and
// fires the beats on the virtual clock whenever a look moves one.
Heard run(Session session, const std::vector<Change>& changes, long long until) {
    Heard result;
    VirtualClock clock;
    LinkSessionReader reader(4, [&](const std::string& s) { result.said.push_back(s); });
    BeatScheduler scheduler(clock, Micros(0), [&](const ScheduledBeat& beat) {
        result.beats.push_back(beat);
        result.firedAt.push_back(clock.elapsed().count());
    });
    std::size_t next = 0;
    for (long long t = 0; t <= until; t += 5'000) {
        clock.advance(Micros(t) - clock.elapsed());
        for (; next < changes.size() && changes[next].micros <= t; ++next)
            changes[next].apply(session, t);
        if (reader.read(session.at(t)))
            scheduler.follow(reader.state());
    }
    result.state = reader.state();
    result.heard = reader.heard();
    return result;
}

const auto kJoin = [](Session& s, long long) { s.peers = 1; };
const auto kLeave = [](Session& s, long long) { s.peers = 0; };

// Beats fired from `first`, one per beat of `periodMicros` from `at`.
void expectBeats(const Heard& r, std::size_t from, std::int64_t first, long long at,
                 double periodMicros, std::size_t count) {
    ASSERT_GE(r.beats.size(), from + count);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.beats[from + i].number, first + std::int64_t(i));
        EXPECT_EQ(r.beats[from + i].beatInBar, beatInBar(first + std::int64_t(i), 4));
        EXPECT_NEAR(r.firedAt[from + i], at + double(i) * periodMicros, 1.0);
    }
}

TEST(LinkSessionReader, AloneItIsSilentAndSaysSo) {
    Session alone;
    alone.peers = 0;
    const Heard r = run(alone, {}, 3'000'000);
    EXPECT_TRUE(r.beats.empty());
    EXPECT_FALSE(r.state.playing);
    EXPECT_TRUE(r.said.empty());
    EXPECT_EQ(r.heard, "Link, no peers");
}

// Without shared start/stop a session with a peer plays: from the next downbeat, on the
// session's beats, and a tempo change moves them from where it is.
TEST(LinkSessionReader, APeerStartsTheBeatsOnTheNextDownbeatAndTheTempoMovesThem) {
    Session session;
    session.peers = 0;
    session.beat0 = 5.5 - 2.0; // beat 5.5 at 1 s
    const Heard r = run(
        session,
        {{1'000'000, kJoin}, {5'000'000, [](Session& s, long long t) { s.setTempo(t, 128.0); }}},
        7'000'000);
    EXPECT_EQ(r.said, std::vector<std::string>{"Joined a Link session with 1 peer."});
    EXPECT_EQ(r.heard, "Link, 1 peer");
    EXPECT_EQ(r.state.starts, 1u);
    EXPECT_EQ(r.state.startBeat, 8.0);
    // Beat 8 at 1 s + 2.5 beats; at 5 s it is beat 13.5, so beat 14 comes a half beat of 128
    // BPM later.
    expectBeats(r, 0, 8, 2'250'000, 500'000, 6);
    expectBeats(r, 6, 14, 5'000'000 + 234'375, 468'750, 4);
}

// Once a peer shares start and stop, its stop silences the beats (the session plays on for
// Link, but not for us) and its start begins them on the downbeat after it.
TEST(LinkSessionReader, ASharedStopSilencesAndAStartBeginsOnTheNextDownbeat) {
    Session session;
    session.sharedPlaying = true;
    session.startStopBeat = 1.2; // started mid-bar, before we looked
    const auto stop = [](Session& s, long long t) { s.startStop(t, false); };
    const auto start = [](Session& s, long long t) { s.startStop(t, true); };
    const Heard r = run(session, {{4'100'000, stop}, {6'100'000, start}}, 9'100'000);
    EXPECT_EQ(r.state.starts, 2u);
    // Beats 4..8 (4.0 s), none while stopped; started at 12.2, it plays on from 16 (8 s).
    expectBeats(r, 0, 4, 2'000'000, 500'000, 5);
    expectBeats(r, 5, 16, 8'000'000, 500'000, 3);
    EXPECT_EQ(r.beats.size(), 8u);
}

// The peers go, then one comes back: said once each way, silent while alone, a fresh start
// when back. A second peer joining says nothing.
TEST(LinkSessionReader, PeersGoingAndComingBackAreToldOnceAndRestartTheBeats) {
    Session session;
    session.peers = 0;
    const Heard r = run(session,
                        {{100'000, kJoin},
                         {2'100'000, kLeave},
                         {4'100'000, kJoin},
                         {5'000'000, [](Session& s, long long) { s.peers = 2; }}},
                        6'100'000);
    EXPECT_EQ(r.said,
              (std::vector<std::string>{"Joined a Link session with 1 peer.",
                                        "The Link peers went away; waiting for them to come back.",
                                        "Joined a Link session with 1 peer."}));
    EXPECT_EQ(r.heard, "Link, 2 peers");
    EXPECT_EQ(r.state.starts, 2u);
    expectBeats(r, 0, 4, 2'000'000, 500'000, 1);
    expectBeats(r, 1, 12, 6'000'000, 500'000, 1);
    EXPECT_EQ(r.beats.size(), 2u);
}

// Where the beats begin, for beats near a downbeat, before the session's beat 0, and bars
// of other lengths: the downbeat at or after the beat, a hair before a downbeat counted on it.
struct StartCase {
    double beatNow;
    int beatsPerBar;
    double startBeat;
};

class StartBeat : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartBeat, IsTheDownbeatAtOrAfterIt) {
    const StartCase c = GetParam();
    LinkSessionReader reader(c.beatsPerBar, [](const std::string&) {});
    Session session;
    session.beat0 = c.beatNow;
    EXPECT_TRUE(reader.read(session.at(0)));
    EXPECT_TRUE(reader.state().playing);
    EXPECT_DOUBLE_EQ(reader.state().startBeat, c.startBeat);
}

INSTANTIATE_TEST_SUITE_P(LinkSessionReader, StartBeat,
                         ::testing::Values(StartCase{5.5, 4, 8.0}, StartCase{8.0, 4, 8.0},
                                           StartCase{8.0 + 1e-9, 4, 8.0},
                                           StartCase{8.0 - 1e-9, 4, 8.0}, StartCase{-1.5, 4, 0.0},
                                           StartCase{2.5, 3, 3.0}, StartCase{0.2, 1, 1.0}));

// The timeline read anew wobbles by microseconds: that moves no beat; more does.
TEST(LinkSessionReader, OnlyMoreThanAWobbleMovesABeat) {
    const std::vector<std::pair<long long, bool>> cases = {{0, false}, {15, false}, {-15, false},
                                                           {25, true}, {-25, true}, {2'000, true}};
    for (const auto& [shift, moves] : cases) {
        SCOPED_TRACE(shift);
        LinkSessionReader reader(4, [](const std::string&) {});
        Session session;
        session.beat0 = 0.3;
        reader.read(session.at(1'000'000));
        session.time0 += shift;
        EXPECT_EQ(reader.read(session.at(1'005'000)), moves);
    }
}

// Link's moments are on CLOCK_MONOTONIC_RAW: carried over by the distance between the two
// clocks, the raw reading taken to lie halfway between two of ours, and carried back.
TEST(LinkTime, CarriesRawMomentsToOursAndBack) {
    const LinkTime now = LinkTime::fromReadings(5'000'000, 1'200, 5'000'010);
    EXPECT_EQ(now.raw().count(), 1'200);
    EXPECT_EQ(now.monotonic(), MonoTime(Micros(5'000'005)));
    EXPECT_EQ(now.toMonotonic(std::chrono::microseconds(501'200)), MonoTime(Micros(5'500'005)));
    EXPECT_EQ(now.toRaw(MonoTime(Micros(5'500'005))).count(), 501'200);
}

} // namespace
} // namespace zrv
