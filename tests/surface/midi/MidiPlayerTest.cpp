#include "MidiPlayer.h"

#include <gtest/gtest.h>

namespace zrv {
namespace {

using K = MidiEvent::Kind;

TEST(MidiPlayerTest, FaderValuesSpreadEvenlyOverTheRange) {
    struct Case {
        int value, low, high, expected;
    } const cases[] = {
        {0, 0, 9, 0},   {12, 0, 9, 0},  {13, 0, 9, 1},    {63, 0, 9, 4},  {64, 0, 9, 5},
        {127, 0, 9, 9}, {0, 1, 40, 1},  {127, 1, 40, 40}, {3, 1, 40, 1},  {4, 1, 40, 2},
        {0, 3, 0, 3},   {127, 3, 0, 0}, {64, 5, 5, 5},    {127, 0, 3, 3}, {31, 0, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MidiPlayer::scaled(static_cast<std::uint8_t>(c.value), c.low, c.high), c.expected)
            << c.value << " in " << c.low << ".." << c.high;
}

TEST(MidiPlayerTest, EachTouchGivesTheCommandItsActionSays) {
    const auto map = MidiMapFile::parse("note 1:1 press blackout\n"
                                        "note 1:2 hold flash\n"
                                        "note 1:3 toggle flash\n"
                                        "cc 1:4 press next\n"
                                        "cc 1:5 hold flash\n"
                                        "cc 1:6 toggle flash\n"
                                        "cc 1:7 fader speed\n",
                                        "test.map");
    ASSERT_TRUE(map.map) << map.error;
    MidiPlayer player(*map.map);
    const auto blackout = DeskCommand::clickOf("blackout");
    const auto next = DeskCommand::clickOf("next");
    const auto on = DeskCommand::flash(true), off = DeskCommand::flash(false);
    const std::optional<DeskCommand> none;
    struct Step {
        MidiEvent event;
        std::optional<DeskCommand> command;
    } const steps[] = {
        {{K::NoteOn, 0, 1, 127}, blackout},
        {{K::NoteOff, 0, 1, 0}, none},
        {{K::NoteOn, 0, 1, 1}, blackout},
        {{K::NoteOn, 1, 1, 127}, none},        // another channel
        {{K::ControlChange, 0, 1, 127}, none}, // a cc of the note's number
        {{K::NoteOn, 0, 2, 100}, on},
        {{K::NoteOff, 0, 2, 0}, off},
        {{K::NoteOff, 0, 2, 0}, none},
        {{K::NoteOn, 0, 3, 100}, on},
        {{K::NoteOff, 0, 3, 0}, none},
        {{K::NoteOn, 0, 3, 100}, off},
        {{K::ControlChange, 0, 4, 127}, next},
        {{K::ControlChange, 0, 4, 100}, none}, // still held
        {{K::ControlChange, 0, 4, 0}, none},
        {{K::ControlChange, 0, 4, 64}, next},
        {{K::ControlChange, 0, 5, 127}, on},
        {{K::ControlChange, 0, 5, 90}, none},
        {{K::ControlChange, 0, 5, 63}, off},
        {{K::ControlChange, 0, 6, 127}, on},
        {{K::ControlChange, 0, 6, 0}, none},
        {{K::ControlChange, 0, 6, 127}, off},
        {{K::ControlChange, 0, 7, 64}, DeskCommand::speed(5)},
        {{K::ControlChange, 0, 7, 70}, none}, // still 5
        {{K::ControlChange, 0, 7, 127}, DeskCommand::speed(9)},
        {{K::ControlChange, 0, 7, 0}, DeskCommand::speed(0)},
        {{K::NoteOn, 0, 99, 127}, none}, // not mapped
    };
    int k = 0;
    for (const Step& s : steps) {
        const auto got = player.play(s.event);
        EXPECT_EQ(got.has_value(), s.command.has_value()) << "step " << k;
        if (got && s.command) {
            EXPECT_EQ(got->toText(), s.command->toText()) << "step " << k;
        }
        ++k;
    }
}

} // namespace
} // namespace zrv
