#include "MidiDecoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace zrv {
namespace {

using K = MidiEvent::Kind;

struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::vector<MidiEvent> events;
};

const Case kCases[] = {
    {"a note on and its note-off",
     {0x90, 60, 127, 0x80, 60, 64},
     {{K::NoteOn, 0, 60, 127}, {K::NoteOff, 0, 60, 64}}},
    {"running status, velocity 0 as the note-off",
     {0x90, 60, 127, 62, 100, 60, 0},
     {{K::NoteOn, 0, 60, 127}, {K::NoteOn, 0, 62, 100}, {K::NoteOff, 0, 60, 0}}},
    {"a fader's run of controller values",
     {0xB0, 48, 1, 48, 2, 48, 3},
     {{K::ControlChange, 0, 48, 1}, {K::ControlChange, 0, 48, 2}, {K::ControlChange, 0, 48, 3}}},
    {"the channel in the low nibble",
     {0x9F, 1, 2, 0xB6, 7, 8},
     {{K::NoteOn, 15, 1, 2}, {K::ControlChange, 6, 7, 8}}},
    {"clock and active sensing between a message's bytes",
     {0x90, 0xF8, 60, 0xFE, 127, 0xF8},
     {{K::NoteOn, 0, 60, 127}}},
    {"SysEx skipped, its data bytes too",
     {0xF0, 0x7E, 0x3C, 0x7F, 0xF7, 0x90, 61, 1},
     {{K::NoteOn, 0, 61, 1}}},
    {"SysEx ends running status", {0x90, 60, 1, 0xF0, 0x01, 0xF7, 61, 1}, {{K::NoteOn, 0, 60, 1}}},
    {"SysEx cut short by a status byte",
     {0xF0, 0x01, 0x02, 0xB0, 7, 9},
     {{K::ControlChange, 0, 7, 9}}},
    {"stray data bytes before any status",
     {60, 127, 0x12, 0x90, 60, 127},
     {{K::NoteOn, 0, 60, 127}}},
    {"a message cut short by the next", {0x90, 60, 0xB0, 7, 127}, {{K::ControlChange, 0, 7, 127}}},
    {"song position's data is not a controller's",
     {0xB0, 7, 16, 0xF2, 7, 32, 7, 33},
     {{K::ControlChange, 0, 7, 16}}},
    {"program change and pressure skipped, running status kept",
     {0xC0, 5, 6, 0xD1, 9, 0xE0, 0, 64, 0x90, 1, 2},
     {{K::NoteOn, 0, 1, 2}}},
    {"undefined and tune request bytes end the running status",
     {0xB0, 1, 2, 0xF4, 1, 2, 0xF6, 3, 4},
     {{K::ControlChange, 0, 1, 2}}},
};

TEST(MidiDecoderTest, TurnsByteStreamsIntoEvents) {
    for (const Case& c : kCases) {
        MidiDecoder decoder;
        std::vector<MidiEvent> got;
        for (const std::uint8_t byte : c.bytes)
            if (const auto event = decoder.push(byte))
                got.push_back(*event);
        EXPECT_EQ(got.size(), c.events.size()) << c.what;
        for (std::size_t k = 0; k < std::min(got.size(), c.events.size()); ++k) {
            EXPECT_EQ(got[k].kind, c.events[k].kind) << c.what << ", event " << k;
            EXPECT_EQ(got[k].channel, c.events[k].channel) << c.what << ", event " << k;
            EXPECT_EQ(got[k].number, c.events[k].number) << c.what << ", event " << k;
            EXPECT_EQ(got[k].value, c.events[k].value) << c.what << ", event " << k;
        }
    }
}

} // namespace
} // namespace zrv
