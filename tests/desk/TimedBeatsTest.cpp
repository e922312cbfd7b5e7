#include "TimedBeats.h"
#include "DeskControl.h"
#include "OutputHold.h"
#include "RecordingPort.h"
#include "VirtualClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace zrv::test {
namespace {

constexpr std::uint32_t kBeat = 0xC123;

class TimedBeatsTest : public ::testing::Test {
protected:
    VirtualClock clock;
    RecordingPort port{clock};
    OutputHold hold{port, clock};
    Desk desk{hold, clock, clock, kBeat};
    DeskControl control{desk};
    TimedBeats beats{clock, hold, [this] { control.run(DeskCommand::beat()); }};

    void SetUp() override {
        control.run(DeskCommand::follow());
        port.writes.clear();
    }
    static MonoTime at(std::int64_t us) { return MonoTime(Micros(us)); }
    // A timed beat that arrives aheadUs before it falls.
    void sendAt(std::int64_t dueUs, std::int64_t aheadUs) {
        clock.post(Micros(dueUs - aheadUs) - clock.elapsed(),
                   [this, dueUs] { beats.beatAt(at(dueUs)); });
    }
    std::vector<std::int64_t> writeTimes() const {
        std::vector<std::int64_t> t;
        for (const auto& w : port.writes)
            t.push_back(w.atUs);
        return t;
    }
};

TEST_F(TimedBeatsTest, EachStepReachesThePortExactlyAtItsBeat) {
    const struct { std::int64_t aheadUs; } cases[] = {{10'000}, {4'000}, {1'000}, {1}};
    std::vector<std::int64_t> due;
    std::int64_t next = 1'000'000;
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i, next += 500'000) {
            sendAt(next, c.aheadUs);
            due.push_back(next);
        }
    }
    clock.advance(Micros(next));
    EXPECT_EQ(writeTimes(), due);
    EXPECT_EQ(beats.counts().onTime, due.size());
    EXPECT_EQ(beats.counts().late, 0u);
}

TEST_F(TimedBeatsTest, BeatsInsideOneLeadLandEachOnItsOwnMoment) {
    sendAt(1'000'000, 8'000);
    sendAt(1'002'500, 7'000);
    sendAt(1'001'200, 6'000); // sent out of order
    clock.advance(Micros(2'000'000));
    EXPECT_EQ(writeTimes(), (std::vector<std::int64_t>{1'000'000, 1'001'200, 1'002'500}));
}

TEST_F(TimedBeatsTest, PastFarAndRepeatedBeatsAreCountedAndNeverQueued) {
    clock.advance(Micros(1'000'000));
    beats.beatAt(at(900'000)); // already past: a beat now
    EXPECT_EQ(writeTimes(), (std::vector<std::int64_t>{1'000'000}));
    beats.beatAt(at(900'000));               // the same beat again
    beats.beatAt(at(1'000'000 + 5'000'000)); // 5 s ahead: a beat now
    EXPECT_EQ(port.writes.size(), 2u);
    beats.beatAt(at(1'100'000));
    beats.beatAt(at(1'100'400)); // within a millisecond: the same beat
    clock.advance(Micros(200'000));
    EXPECT_EQ(writeTimes(), (std::vector<std::int64_t>{1'000'000, 1'000'000, 1'100'000}));
    const auto& n = beats.counts();
    EXPECT_EQ(n.late, 1u);
    EXPECT_EQ(n.tooFar, 1u);
    EXPECT_EQ(n.duplicate, 2u);
    EXPECT_EQ(n.onTime, 1u);
}

// A beat that writes nothing (audio mode 0 only blinks its lamp) holds nothing back: the
// step timer's steps around it keep their own times.
TEST_F(TimedBeatsTest, ABeatWithoutAStepHoldsNoOtherWrite) {
    control.run(DeskCommand::audioMode(0));
    control.run(DeskCommand::speed(9)); // a step every 60 ms from now
    port.writes.clear();
    const std::int64_t start = clock.elapsed().count();
    sendAt(start + 63'000, 10'000); // handled at 56 ms, before the step at 60 ms
    clock.advance(Micros(200'000));
    ASSERT_EQ(port.writes.size(), 3u);
    for (std::size_t i = 0; i < port.writes.size(); ++i)
        EXPECT_EQ(port.writes[i].atUs - start, 60'000 * static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(beats.counts().onTime, 1u);
}

// Any program of the user may send any 64-bit moment.
TEST_F(TimedBeatsTest, MomentsAtTheEndsOfTheRangeAreBeatsNow) {
    clock.advance(Micros(1'000'000));
    beats.beatAt(MonoTime::min());
    beats.beatAt(MonoTime::max());
    beats.beatAt(MonoTime::min());
    beats.beatAt(at(1'000'500));
    clock.advance(Micros(10'000));
    EXPECT_EQ(port.writes.size(), 3u);
    EXPECT_EQ(beats.counts().late, 1u);
    EXPECT_EQ(beats.counts().tooFar, 1u);
    EXPECT_EQ(beats.counts().duplicate, 1u);
}

TEST_F(TimedBeatsTest, AFloodWaitsOnlyUpToItsBound) {
    for (std::size_t i = 0; i < TimedBeats::kMaxWaiting + 8; ++i)
        beats.beatAt(at(100'000 + static_cast<std::int64_t>(i) * 10'000));
    EXPECT_EQ(port.writes.size(), 8u) << "the ones beyond the bound are beats now";
    EXPECT_EQ(beats.counts().overflow, 8u);
    clock.advance(Micros(1'000'000));
    EXPECT_EQ(port.writes.size(), TimedBeats::kMaxWaiting + 8);
    EXPECT_EQ(beats.counts().onTime, TimedBeats::kMaxWaiting);
}

// What the desk writes while a beat's step is held back follows it, never overtakes it;
// a close in that moment still leaves the lights dark.
TEST_F(TimedBeatsTest, WritesDuringAHoldKeepTheirOrderAndTheCloseEndsDark) {
    sendAt(1'000'000, 3'000);
    clock.post(Micros(999'000), [this] { control.run(DeskCommand::flash(true)); });
    clock.post(Micros(999'500), [this] { control.run(DeskCommand::flash(false)); });
    clock.advance(Micros(999'900));
    EXPECT_TRUE(port.writes.empty()) << "held until the beat";
    clock.advance(Micros(100));
    ASSERT_EQ(port.writes.size(), 2u);
    EXPECT_NE(port.writes[0].value, 0) << "the beat's step first";
    EXPECT_EQ(port.writes[1].value, 0) << "then FLASH's release";
    EXPECT_EQ(port.writes[1].atUs, 1'000'000);

    port.writes.clear();
    sendAt(2'000'000, 3'000);
    clock.advance(Micros(998'000)); // the step is worked out and held
    bool canClose = false;
    clock.post(Micros(0), [&] { desk.FormCloseQuery(canClose); });
    clock.advance(Micros(600'000));
    ASSERT_TRUE(canClose);
    ASSERT_FALSE(port.writes.empty());
    EXPECT_EQ(port.writes.back().value, 0);
}

} // namespace
} // namespace zrv::test
