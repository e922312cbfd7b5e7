#include <MidiClockWriter.h>

#include <gtest/gtest.h>

#include <vector>

namespace zrv {
namespace {

MonoTime at(long long micros) {
    return MonoTime(Micros(micros));
}

struct Message {
    long long micros;
    std::uint8_t byte;
};

ClockState playing(double bpm, double anchorBeat, long long anchorMicros, double startBeat,
                   std::uint64_t starts = 1) {
    ClockState state;
    state.playing = true;
    state.timeline = {bpm, anchorBeat, at(anchorMicros)};
    state.startBeat = startBeat;
    state.starts = starts;
    return state;
}

// Runs the writer period by period, as the JACK thread does, over [from, to).
class MidiClockWriterTest : public ::testing::Test {
protected:
    void run(const ClockState& clock, long long from, long long to, long long period = 5'333) {
        for (long long t = from; t < to; t += period)
            writer.write(clock, at(t), at(std::min(t + period, to)),
                         [this](MonoTime when, std::uint8_t byte) {
                             sent.push_back({when.time_since_epoch().count(), byte});
                         });
    }
    std::vector<Message> of(std::uint8_t byte) const {
        std::vector<Message> found;
        for (const auto& m : sent)
            if (m.byte == byte)
                found.push_back(m);
        return found;
    }

    MidiClockWriter writer;
    std::vector<Message> sent;
};

TEST_F(MidiClockWriterTest, StartThenTwentyFourClocksToTheBeatOnTheTimeline) {
    run(playing(125, 0, 100'000, 0), 0, 2'100'000); // 480 ms a beat, 20 ms a clock
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].byte, MidiClockWriter::kStart);
    EXPECT_EQ(sent[0].micros, 100'000);
    const auto clocks = of(MidiClockWriter::kClock);
    ASSERT_EQ(clocks.size(), 100u); // 2 s from the start beat, 20 ms apart
    for (std::size_t i = 0; i < clocks.size(); ++i)
        EXPECT_EQ(clocks[i].micros, 100'000 + 20'000 * (long long)i) << i;
}

TEST_F(MidiClockWriterTest, JoiningAPlayingClockStartsOnTheNextDownbeat) {
    // Started at beat 0 long ago; we join at beat 5.5 and begin at beat 8, the next bar.
    run(playing(120, 0, 0, 0), 2'750'000, 4'100'000);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].byte, MidiClockWriter::kStart);
    EXPECT_EQ(sent[0].micros, 4'000'000);
    EXPECT_EQ(of(MidiClockWriter::kClock).front().micros, 4'000'000);
}

TEST_F(MidiClockWriterTest, ATempoChangeNeitherRepeatsNorSkipsAClock) {
    const ClockState fast = playing(120, 0, 0, 0);
    run(fast, 0, 1'000'000); // beats 0 and 1: 48 clocks
    // Slower from beat 2 on, and a nudge back by 3 ms: the clocks go on from number 48.
    run(playing(100, 2, 1'003'000, 0), 1'000'000, 2'203'000);
    const auto clocks = of(MidiClockWriter::kClock);
    ASSERT_EQ(clocks.size(), 48u + 48u); // beats 2 and 3 at 600 ms a beat
    EXPECT_EQ(clocks[48].micros, 1'003'000);
    EXPECT_EQ(clocks[72].micros, 1'603'000);
    for (std::size_t i = 1; i < clocks.size(); ++i)
        EXPECT_GT(clocks[i].micros, clocks[i - 1].micros);
}

TEST_F(MidiClockWriterTest, StopSilencesAndANewStartBeginsAgainWithStart) {
    run(playing(120, 0, 0, 0), 0, 1'000'000);
    ClockState stopped = playing(120, 0, 0, 0);
    stopped.playing = false;
    run(stopped, 1'000'000, 2'000'000);
    const std::size_t afterStop = sent.size();
    EXPECT_EQ(sent.back().byte, MidiClockWriter::kStop);
    EXPECT_EQ(sent.back().micros, 1'000'000);
    run(stopped, 2'000'000, 3'000'000);
    EXPECT_EQ(sent.size(), afterStop); // one Stop, then nothing

    run(playing(120, 8, 4'000'000, 8, 2), 3'000'000, 4'600'000);
    ASSERT_GT(sent.size(), afterStop);
    EXPECT_EQ(sent[afterStop].byte, MidiClockWriter::kStart);
    EXPECT_EQ(sent[afterStop].micros, 4'000'000);
}

TEST_F(MidiClockWriterTest, AJumpToAnotherPlaceStopsAndStartsOver) {
    run(playing(120, 0, 0, 0), 0, 1'000'000);
    const std::size_t before = sent.size();
    run(playing(120, 16, 1'200'000, 16, 2), 1'000'000, 1'300'000);
    ASSERT_GE(sent.size(), before + 3);
    EXPECT_EQ(sent[before].byte, MidiClockWriter::kStop);
    EXPECT_EQ(sent[before + 1].byte, MidiClockWriter::kStart);
    EXPECT_EQ(sent[before + 1].micros, 1'200'000);
}

TEST_F(MidiClockWriterTest, NoClockBeyondWhatTheSourceVouchesFor) {
    ClockState clock = playing(120, 0, 0, 0);
    clock.endBeat = 2.0;
    run(clock, 0, 3'000'000);
    EXPECT_EQ(of(MidiClockWriter::kClock).size(), 49u); // beats 0 and 1, and beat 2's own
}

TEST_F(MidiClockWriterTest, ALatePeriodSendsWhatIsDueAtOnceAndFarBehindSkipsAhead) {
    // A period that comes 5 ms late sends the clock that fell in the gap at its start.
    writer.write(playing(120, 0, 0, 0), at(0), at(1'000), [this](MonoTime t, std::uint8_t b) {
        sent.push_back({t.time_since_epoch().count(), b});
    });
    writer.write(playing(120, 0, 0, 0), at(25'833), at(30'000), [this](MonoTime t, std::uint8_t b) {
        sent.push_back({t.time_since_epoch().count(), b});
    });
    auto clocks = of(MidiClockWriter::kClock);
    ASSERT_EQ(clocks.size(), 2u);
    EXPECT_EQ(clocks[1].micros, 25'833);
    // A timeline that jumps a beat ahead without a new start: on from the clock now due.
    sent.clear();
    writer.write(playing(120, 4, 30'000, 0), at(30'000), at(40'000),
                 [this](MonoTime t, std::uint8_t b) {
                     sent.push_back({t.time_since_epoch().count(), b});
                 });
    clocks = of(MidiClockWriter::kClock);
    ASSERT_EQ(clocks.size(), 1u);
    EXPECT_EQ(clocks[0].micros, 30'000);
}

} // namespace
} // namespace zrv
