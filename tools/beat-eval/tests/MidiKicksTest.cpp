#include "MidiKicks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using zrv::bench::MidiKicks;
using Bytes = std::vector<std::uint8_t>;

Bytes chunk(const char* id, const Bytes& body) {
    Bytes out(id, id + 4);
    const auto n = static_cast<std::uint32_t>(body.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(n >> shift));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division) {
    return chunk("MThd",
                 {0, static_cast<std::uint8_t>(format), 0, static_cast<std::uint8_t>(tracks),
                  static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division)});
}

Bytes song(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kEnd = {0x00, 0xff, 0x2f, 0x00};

// 480 ticks a quarter; 120 BPM, then 60 BPM from tick 960 (one second in).
const Bytes kTempoTrack = chunk("MTrk", song({{0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20},
                                              {0x87, 0x40, 0xff, 0x51, 0x03, 0x0f, 0x42, 0x40},
                                              {0x00, 0xff, 0x03, 0x02, 'h', 'i'},
                                              kEnd}));

TEST(MidiKicksTest, TakesBassDrumsOfTheDrumChannelThroughTheTempoMap) {
    const Bytes drums = chunk("MTrk", song({
                                          {0x00, 0x99, 36, 100}, // kick at 0 s
                                          {0x00, 35, 90},        // layered kick, running status
                                          {0x00, 0xf0, 0x02, 0x7e, 0xf7}, // sysex between
                                          {0x83, 0x60, 0x99, 38, 100},    // snare at 0.5 s
                                          {0x00, 0x99, 36, 100},          // kick at 0.5 s
                                          {0x40, 0x99, 36, 0},   // velocity 0 is a note-off
                                          {0x00, 0x91, 36, 100}, // key 36 on channel 2: a bass note
                                          {0x00, 0xc9, 5},       // program change, one data byte
                                          {0x83, 0x20, 0x99, 35, 100}, // kick at 1.0 s
                                          {0x83, 0x60, 0x99, 36, 100}, // kick at 2.0 s (60 BPM now)
                                          kEnd,
                                      }));
    const auto r = MidiKicks::read(song({header(1, 2, 480), kTempoTrack, drums}));
    ASSERT_EQ(r.error, "");
    const std::vector<double> want = {0.0, 0.5, 1.0, 2.0};
    ASSERT_EQ(r.kicksS.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(r.kicksS[i], want[i], 1e-9) << i;
    EXPECT_NEAR(r.firstTempoBpm, 120.0, 1e-9);
    EXPECT_NEAR(r.lengthS, 2.0, 1e-9);
}

TEST(MidiKicksTest, WithoutTempoEventsAQuarterIsHalfASecondAndSmpteTicksAreFixed) {
    const Bytes kicks =
        chunk("MTrk", song({{0x00, 0x99, 36, 100}, {0x81, 0x70, 0x99, 36, 100}, kEnd}));
    const auto quarter = MidiKicks::read(song({header(0, 1, 240), kicks}));
    ASSERT_EQ(quarter.error, "");
    ASSERT_EQ(quarter.kicksS.size(), 2u);
    EXPECT_NEAR(quarter.kicksS[1], 0.5, 1e-9);
    // 25 frames a second, 40 ticks a frame: 240 ticks are 0.24 s.
    const auto smpte = MidiKicks::read(song({header(0, 1, 0xe728), kicks}));
    ASSERT_EQ(smpte.error, "");
    ASSERT_EQ(smpte.kicksS.size(), 2u);
    EXPECT_NEAR(smpte.kicksS[1], 0.24, 1e-9);
}

TEST(MidiKicksTest, BrokenFilesAreReportedNotRead) {
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not MIDI", {'R', 'I', 'F', 'F', 0, 0, 0, 0}},
        {"format 2", song({header(2, 1, 480), chunk("MTrk", kEnd)})},
        {"data byte before any status", song({header(0, 1, 480), chunk("MTrk", {0x00, 36, 100})})},
        {"track cut inside an event", song({header(0, 1, 480), chunk("MTrk", {0x00, 0x99, 36})})},
        {"meta longer than its track",
         song({header(0, 1, 480), chunk("MTrk", {0x00, 0xff, 0x01, 0x40, 'x'})})},
    };
    for (const Case& c : cases)
        EXPECT_NE(MidiKicks::read(c.file).error, "") << c.what;
}

TEST(MidiKicksTest, BeatsFollowTheTimeSignaturesFromTheBarOfTheFirstNote) {
    // 120 BPM, 480 ticks a quarter: a bar of 3/4 whose first note is on beat two, then 6/8,
    // which beats in dotted quarters, two to the bar, up to the last event at 4.5 s.
    const Bytes track = chunk("MTrk", song({{0x00, 0xff, 0x58, 0x04, 3, 2, 24, 8},
                                            {0x83, 0x60, 0x90, 60, 100},
                                            {0x87, 0x40, 0xff, 0x58, 0x04, 6, 3, 36, 8},
                                            {0x96, 0x40, 0x80, 60, 0},
                                            kEnd}));
    const auto r = MidiKicks::read(song({header(0, 1, 480), track}));
    ASSERT_EQ(r.error, "");
    EXPECT_NEAR(r.firstNoteS, 0.5, 1e-9);
    const std::vector<std::pair<double, int>> want = {{0.0, 1},  {0.5, 2}, {1.0, 3},  {1.5, 1},
                                                      {2.25, 2}, {3.0, 1}, {3.75, 2}, {4.5, 1}};
    ASSERT_EQ(r.beats.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(r.beats[i].s, want[i].first, 1e-9) << i;
        EXPECT_EQ(r.beats[i].inBar, want[i].second) << i;
    }
}

TEST(MidiKicksTest, TheGridMovesWithKicksPlayedAConstantTimeOffIt) {
    MidiKicks::Result song;
    for (int i = 0; i < 16; ++i)
        song.beats.push_back({0.5 * i, i % 4 + 1});
    const auto offset = [&](std::vector<double> kicks) {
        song.kicksS = std::move(kicks);
        return MidiKicks::gridOffsetS(song);
    };
    EXPECT_NEAR(offset({0.96, 1.96, 2.97, 3.95, 4.96}), -0.04, 1e-9); // all early
    EXPECT_DOUBLE_EQ(offset({1.0, 2.01, 3.0, 3.99}), 0.0);            // on the grid
    EXPECT_DOUBLE_EQ(offset({1.0, 2.1, 3.17, 4.25, 5.4}), 0.0);       // spread: no shift
    EXPECT_DOUBLE_EQ(offset({}), 0.0);
}

} // namespace
