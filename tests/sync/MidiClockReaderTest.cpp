#include <BeatScheduler.h>
#include <MidiClockReader.h>
#include <VirtualClock.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace zrv {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Arrival {
    long long micros;
    Bytes bytes;
};

// A MIDI stream as a sender makes it: messages at moments.
class Stream {
public:
    Stream& at(long long micros, Bytes bytes) {
        arrivals.push_back({micros, std::move(bytes)});
        return *this;
    }
    // `count` clocks at `bpm` from `from`, each moved by up to ±jitter (a fixed sequence).
    Stream& clocks(long long from, int count, double bpm, long long jitter = 0) {
        const double period = 60e6 / bpm / 24;
        std::uniform_int_distribution<long long> offset(-jitter, jitter);
        for (int i = 0; i < count; ++i)
            at(from + std::llround(i * period) + (jitter ? offset(random) : 0), {0xF8});
        return *this;
    }
    std::vector<Arrival> arrivals;

private:
    std::mt19937 random{21};
};

// Plays a stream into the reader on the virtual clock, with the scheduler firing its beats.
struct Played {
    std::vector<ScheduledBeat> beats;
    std::vector<long long> firedAt;
    MidiClockReader reader;
};

Played play(const Stream& stream, long long until, std::optional<BeatNote> note = {}) {
    Played played{{}, {}, MidiClockReader(note)};
    VirtualClock clock;
    BeatScheduler scheduler(clock, Micros(0), [&](const ScheduledBeat& beat) {
        played.beats.push_back(beat);
        played.firedAt.push_back(clock.elapsed().count());
    });
    for (const Arrival& arrival : stream.arrivals) {
        clock.post(Micros(arrival.micros), [&, arrival] {
            played.reader.feed(clock.now(), arrival.bytes);
            scheduler.follow(played.reader.state());
        });
    }
    clock.advance(Micros(until));
    return played;
}

constexpr long long kBeat120 = 500'000;

TEST(MidiClockReader, StartThenClocksFireEveryTwentyFourthClockFromTheDownbeat) {
    Stream stream;
    stream.at(90'000, {0xFA}).clocks(100'000, 24 * 3 + 12, 120);
    const auto played = play(stream, 2'200'000);
    ASSERT_EQ(played.beats.size(), 4u);
    for (std::size_t i = 0; i < played.beats.size(); ++i) {
        EXPECT_EQ(played.beats[i].number, std::int64_t(i));
        EXPECT_NEAR(played.firedAt[i], 100'000 + kBeat120 * (long long)i, 5);
        EXPECT_EQ(played.beats[i].beatInBar, int(i));
    }
    ASSERT_TRUE(played.reader.bpm());
    EXPECT_NEAR(*played.reader.bpm(), 120.0, 0.01);
}

// Streams that must not step the desk at all.
struct Silent {
    std::string what;
    Stream stream;
};

class SilentStream : public ::testing::TestWithParam<Silent> {};

TEST_P(SilentStream, NoBeat) {
    const auto played = play(GetParam().stream, 3'000'000);
    EXPECT_TRUE(played.beats.empty());
    EXPECT_FALSE(played.reader.state().playing);
}

Silent garbage() {
    Stream stream;
    long long t = 0;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 400; ++i) {
        auto b = std::uint8_t(byte(random));
        if (b == 0xFA || b == 0xFB)
            b = 0x00; // a Start hidden in the noise would rightly start it
        stream.at(t += 5'000, {b});
    }
    return {"garbage", stream};
}

INSTANTIATE_TEST_SUITE_P(
    MidiClockReader, SilentStream,
    ::testing::Values(Silent{"clocks without a Start", Stream().clocks(0, 24 * 8, 120)},
                      Silent{"Start with no clock after it", Stream().at(0, {0xFA})},
                      Silent{"Start, then Stop before the first clock",
                             Stream().at(0, {0xFA}).at(10, {0xFC}).clocks(1000, 48, 120)},
                      Silent{"data bytes without a status", Stream().at(0, {0x7A, 0x78, 0x10})},
                      garbage()),
    [](const auto& info) {
        std::string name;
        for (const char c : info.param.what)
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        return name;
    });

TEST(MidiClockReader, ClocksWithoutStartStillGiveTheTempo) {
    const auto played = play(Stream().clocks(0, 48, 128), 3'000'000);
    ASSERT_TRUE(played.reader.bpm());
    EXPECT_NEAR(*played.reader.bpm(), 128.0, 0.01);
}

TEST(MidiClockReader, StopSilencesAndContinueResumesAtTheSongPosition) {
    Stream stream;
    stream.at(0, {0xFA}).clocks(10'000, 30, 120); // beats 0 and 1
    stream.at(1'100'000, {0xFC});
    // Song position 18 sixteenths: clock 108, between beats 4 and 5; beat 5 comes 12 clocks
    // after the first clock.
    stream.at(1'200'000, {0xF2, 18, 0});
    stream.at(1'300'000, {0xFB}).clocks(1'400'000, 48, 120);
    const auto played = play(stream, 3'000'000);
    ASSERT_EQ(played.beats.size(), 4u);
    EXPECT_EQ(played.beats[2].number, 5);
    EXPECT_EQ(played.beats[2].beatInBar, 1);
    EXPECT_NEAR(played.firedAt[2], 1'400'000 + 12 * 20'833, 50);
    EXPECT_EQ(played.beats[3].number, 6);
}

TEST(MidiClockReader, StartAgainBeginsAtTheDownbeat) {
    Stream stream;
    stream.at(0, {0xFA}).clocks(10'000, 36, 120);
    stream.at(800'000, {0xFC}).at(900'000, {0xFA}).clocks(1'000'000, 30, 120);
    const auto played = play(stream, 2'000'000);
    ASSERT_EQ(played.beats.size(), 4u);
    EXPECT_EQ(played.beats[2].number, 0);
    EXPECT_EQ(played.firedAt[2], 1'000'000);
    EXPECT_EQ(played.beats[3].number, 1);
}

TEST(MidiClockReader, ASenderThatVanishesStopsTheBeatsWithinHalfABeat) {
    Stream stream;
    stream.at(0, {0xFA}).clocks(0, 24 * 2 + 1, 120); // beats 0, 1, 2; then nothing
    const auto played = play(stream, 5'000'000);
    EXPECT_EQ(played.beats.size(), 3u);
}

TEST(MidiClockReader, MessagesSplitAcrossArrivalsAndRealtimeBytesInsideThem) {
    Stream stream;
    // Song position 16 (beat 4) in two pieces with a clock between its data bytes, while
    // stopped; running status of notes must not confuse it.
    stream.at(0, {0x90, 60}).at(10, {100, 61, 100});
    stream.at(20, {0xF2, 16}).at(30, {0xF8}).at(40, {0});
    stream.at(50, {0xFB}).clocks(100'000, 30, 120);
    const auto played = play(stream, 1'000'000);
    ASSERT_GE(played.beats.size(), 1u);
    EXPECT_EQ(played.beats[0].number, 4);
    EXPECT_EQ(played.firedAt[0], 100'000);
}

// Beats against the sender's own (jitter-free) beat moments, from the fourth beat on.
std::vector<double> beatErrors(const Played& played, long long firstBeat, double bpm) {
    std::vector<double> errors;
    for (std::size_t i = 4; i < played.beats.size(); ++i)
        errors.push_back(double(played.firedAt[i]) - double(firstBeat) -
                         double(played.beats[i].number) * 60e6 / bpm);
    return errors;
}

double percentile(std::vector<double> values, double p) {
    for (double& v : values)
        v = std::abs(v);
    std::sort(values.begin(), values.end());
    return values[std::size_t(p * double(values.size() - 1))];
}

TEST(MidiClockReader, JitterOfTheClocksDoesNotReachTheBeats) {
    Stream stream;
    stream.at(0, {0xFA}).clocks(10'000, 24 * 64, 125, 2'000);
    const auto played = play(stream, 32'000'000);
    ASSERT_GE(played.beats.size(), 60u);
    EXPECT_LT(percentile(beatErrors(played, 10'000, 125), 0.99), 1'000);
}

// Clocks lost on the way (a JACK cycle missed) are counted from the gap they leave, so the
// beats stay on the sender's; a clock that only came late, close before the next, is no loss.
TEST(MidiClockReader, LostClocksAreCountedAndALateOneIsNotALoss) {
    struct Case {
        std::string what;
        std::vector<int> lost; // clock numbers never delivered
        std::vector<int> late; // clock numbers delivered a period late
        long long jitter;
    };
    const std::vector<Case> cases = {
        {"one lost", {100}, {}, 0},
        {"two in a row and one more later", {200, 201, 500}, {}, 0},
        {"lost under jitter", {100, 340}, {}, 2'000},
        {"late, not lost", {}, {100, 400}, 0},
        {"late under jitter", {}, {130}, 2'000},
    };
    const double period = 60e6 / 125 / 24;
    for (const Case& c : cases) {
        Stream all;
        all.clocks(10'000, 24 * 32, 125, c.jitter);
        Stream stream;
        stream.at(0, {0xFA});
        for (int i = 0; i < int(all.arrivals.size()); ++i) {
            if (std::find(c.lost.begin(), c.lost.end(), i) != c.lost.end())
                continue;
            const bool late = std::find(c.late.begin(), c.late.end(), i) != c.late.end();
            stream.at(all.arrivals[std::size_t(i)].micros + (late ? std::llround(period) : 0),
                      {0xF8});
        }
        std::stable_sort(stream.arrivals.begin(), stream.arrivals.end(),
                         [](const Arrival& a, const Arrival& b) { return a.micros < b.micros; });
        const auto played = play(stream, 16'000'000);
        ASSERT_GE(played.beats.size(), 30u) << c.what;
        // Every beat stays on the sender's grid (none of the mishaps is a beat's own clock),
        // from the second on: the first comes before there is a line to take jitter out.
        for (std::size_t i = 1; i < played.beats.size(); ++i) {
            const auto number = played.beats[i].number;
            EXPECT_NEAR(double(played.firedAt[i]), 10'000 + double(number) * 480'000, 1'000)
                << c.what << ", beat " << number;
        }
    }
}

// Clocks that reach the reader together (a JACK cycle late, a sender's burst) are still
// clocks: the ones after them find the tempo and the beats stay on the sender's grid.
TEST(MidiClockReader, ClocksInOneBurstThenOnTime) {
    const double period = 60e6 / 120 / 24;
    Stream stream;
    // Clocks 0 and 1 come late, with clock 2; from clock 3 on each comes on time.
    stream.at(0, {0xFA}).at(100'000, {0xF8, 0xF8, 0xF8});
    for (int i = 3; i < 24 * 6; ++i)
        stream.at(100'000 + std::llround((i - 2) * period), {0xF8});
    const auto played = play(stream, 4'000'000);
    ASSERT_TRUE(played.reader.bpm());
    EXPECT_NEAR(*played.reader.bpm(), 120.0, 0.01);
    ASSERT_GE(played.beats.size(), 5u);
    for (std::size_t i = 1; i < played.beats.size(); ++i) {
        const auto number = played.beats[i].number;
        EXPECT_EQ(number, std::int64_t(i));
        EXPECT_NEAR(double(played.firedAt[i]), 100'000 + (24.0 * double(number) - 2) * period,
                    1'000)
            << "beat " << number;
    }
}

// Clocks that come back after a long silence go on counting where they stopped, as a MIDI
// clock does (the count is of clocks, not of time): no beat twice, none lost, all on the
// new clocks' grid.
TEST(MidiClockReader, ClocksBackAfterASilenceCountOnFromWhereTheyStopped) {
    const double period = 60e6 / 120 / 24;
    const long long first = 100'000, back = 20'100'000;
    for (const int before : {1, 24 * 4 + 1}) {
        Stream stream;
        stream.at(0, {0xFA}).clocks(first, before, 120).clocks(back, 24 * 4, 120);
        const auto played = play(stream, back + 3'000'000);
        const auto last = (before + 24 * 4 - 1) / 24;
        ASSERT_EQ(played.beats.size(), std::size_t(last + 1)) << before << " clocks before";
        for (std::size_t i = 0; i < played.beats.size(); ++i) {
            const auto number = played.beats[i].number;
            EXPECT_EQ(number, std::int64_t(i)) << before << " clocks before";
            const double clock = 24.0 * double(number);
            const double due = clock < before ? double(first) + clock * period
                                              : double(back) + (clock - before) * period;
            EXPECT_NEAR(double(played.firedAt[i]), due, 1'000)
                << before << " clocks before, beat " << number;
        }
    }
}

TEST(MidiClockReader, ATempoChangeIsFollowedWithinOneBeat) {
    Stream stream;
    stream.at(0, {0xFA}).clocks(0, 24 * 8, 120);
    // From beat 8 on, 128 BPM.
    stream.clocks(4'000'000, 24 * 8, 128);
    const auto played = play(stream, 8'000'000);
    ASSERT_GE(played.beats.size(), 15u);
    for (std::size_t i = 0; i < played.beats.size(); ++i) {
        const auto number = played.beats[i].number;
        const double due =
            number <= 8 ? number * 500'000.0 : 4'000'000.0 + double(number - 8) * 60e6 / 128;
        // The beat after the change may still be on the old line; from the next one on,
        // the new tempo holds.
        if (number != 9) {
            EXPECT_NEAR(double(played.firedAt[i]), due, 1'000) << "beat " << number;
        }
    }
}

// A stream in the form the fuzzer wrote it (corpus/midi_clock/README.md), played with the
// reader checked after every arrival: a tempo in range, a timeline pinned near the latest
// clock, and no beat twice or backwards within one start.
void playSane(const std::vector<std::uint8_t>& input) {
    ASSERT_FALSE(input.empty());
    const auto note = input[0] & 1 ? std::optional<BeatNote>(BeatNote{10, 36}) : std::nullopt;
    MidiClockReader reader(note);
    VirtualClock clock;
    std::optional<std::uint64_t> start;
    std::int64_t last = 0;
    BeatScheduler scheduler(clock, Micros(0), [&](const ScheduledBeat& beat) {
        const auto starts = reader.state().starts;
        if (start == starts) {
            EXPECT_GT(beat.number, last) << "at " << clock.elapsed().count() << " us";
        }
        start = starts;
        last = beat.number;
    });
    const auto feed = [&](std::span<const std::uint8_t> bytes) {
        reader.feed(clock.now(), bytes);
        const ClockState& state = reader.state();
        if (const auto bpm = reader.bpm()) {
            EXPECT_TRUE(*bpm >= 20 && *bpm <= 999) << *bpm;
        }
        EXPECT_TRUE(std::isfinite(state.timeline.bpm) && state.timeline.bpm > 0);
        EXPECT_TRUE(std::isfinite(state.timeline.anchorBeat));
        if (!note && state.playing && reader.lastHeard()) {
            const auto off = (state.timeline.anchorTime - *reader.lastHeard()).count();
            EXPECT_LT(std::abs(off), 2'000'000) << "at " << clock.elapsed().count() << " us";
        }
        scheduler.follow(state);
    };
    for (std::size_t i = 1; i < input.size() && !::testing::Test::HasFailure();) {
        const std::uint8_t op = input[i++];
        if (op < 0x40) {
            clock.advance(Micros((op + 1) * (op + 1) * (op + 1)));
        } else if (op < 0x80) {
            clock.advance(Micros((op - 0x3F) * 1'000'000LL));
        } else if (op < 0xC0) {
            const long long period = 2000 + 500LL * (i < input.size() ? input[i++] : 0);
            const std::uint8_t tick = 0xF8;
            for (int k = 0; k <= (op & 0x3F); ++k) {
                feed({&tick, 1});
                clock.advance(Micros(period));
            }
        } else {
            const std::size_t count = std::min<std::size_t>((op & 0x3F) + 1, input.size() - i);
            feed({input.data() + i, count});
            i += count;
        }
    }
    clock.advance(Micros(5'000'000));
}

TEST(MidiClockReader, InputsThatOnceWentWrongStaySane) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(ZRV_MIDI_CLOCK_CORPUS))
        if (entry.path().extension() != ".md")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        playSane({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    }
}

TEST(MidiClockReader, WithABeatNoteEachOfItsNoteOnsIsABeatAndNothingElseIs) {
    Stream stream;
    const BeatNote note{10, 36};
    stream.at(0, {0xFA}).clocks(0, 48, 120);          // clocks do nothing in note mode
    stream.at(100'000, {0x99, 36, 100});              // a beat
    stream.at(200'000, {0x99, 36, 0});                // note-on with velocity 0 is a note-off
    stream.at(300'000, {0x98, 36, 100});              // another channel
    stream.at(400'000, {0x99, 38, 100});              // another note
    stream.at(600'000, {36, 90});                     // running status: a beat
    stream.at(1'100'000, {0x89, 36, 0, 0x99, 36, 1}); // a note-off, then a beat
    const auto played = play(stream, 3'000'000, note);
    ASSERT_EQ(played.beats.size(), 3u);
    EXPECT_EQ(played.firedAt[0], 100'000);
    EXPECT_EQ(played.firedAt[1], 600'000);
    EXPECT_EQ(played.firedAt[2], 1'100'000);
    ASSERT_TRUE(played.reader.bpm());
    EXPECT_NEAR(*played.reader.bpm(), 120.0, 0.5);
}

} // namespace
} // namespace zrv
