#include "MidiMap.h"

#include "Panel.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zrv {
namespace {

MidiMap parsed(const std::string& text) {
    auto result = MidiMapFile::parse(text, "test.map");
    EXPECT_TRUE(result.map) << result.error;
    return result.map ? *result.map : MidiMap{};
}

TEST(MidiMapFileTest, ReadsEveryKindOfLine) {
    const MidiMap map = parsed("# a controller\n"
                               "match APC mini mk2   # the port\n"
                               "connect F0 00 20 29 02 0D 0E 01 F7\n"
                               "release B0 07 00\n"
                               "note 1:56 press blackout\n"
                               "note 1:57 press program 7\n"
                               "\tnote 2:0 hold flash\n"
                               "cc 16:64 toggle flash\n"
                               "cc 1:48 fader speed\n"
                               "cc 1:49 fader program 40 1\n"
                               "note 1:10 press next\n"
                               "led blackout note 7:56 5\n"
                               "led program 7 cc 1:57 21 1\n"
                               "led LED3 note 1:1 127\n");
    EXPECT_EQ(map.match, "APC mini mk2");
    ASSERT_EQ(map.connectMessages.size(), 1u);
    EXPECT_EQ(map.connectMessages[0].size(), 9u);
    EXPECT_EQ(map.releaseMessages, (std::vector<std::vector<std::uint8_t>>{{0xB0, 7, 0}}));
    ASSERT_EQ(map.bindings.size(), 7u);
    EXPECT_EQ(map.bindings[0].command, *DeskCommand::clickOf("blackout"));
    EXPECT_EQ(map.bindings[1].command, DeskCommand::program(7));
    EXPECT_EQ(map.bindings[2].action, MidiBinding::Action::Hold);
    EXPECT_EQ(map.bindings[2].control, (MidiControl{MidiControl::Kind::Note, 1, 0}));
    EXPECT_EQ(map.bindings[3].action, MidiBinding::Action::Toggle);
    EXPECT_EQ(map.bindings[3].control, (MidiControl{MidiControl::Kind::Cc, 15, 64}));
    EXPECT_EQ(map.bindings[4].low, 0);
    EXPECT_EQ(map.bindings[4].high, 9);
    EXPECT_EQ(map.bindings[5].low, 40);
    EXPECT_EQ(map.bindings[5].high, 1);
    EXPECT_EQ(map.bindings[6].command, *DeskCommand::clickOf("next"));
    EXPECT_EQ(map.bindings[6].line, 11u);
    ASSERT_EQ(map.leds.size(), 3u);
    EXPECT_EQ(map.leds[0].component, "LED5");
    EXPECT_EQ(map.leds[0].on, 5);
    EXPECT_EQ(map.leds[0].off, 0);
    EXPECT_EQ(map.leds[1].shows, LedBinding::Shows::Program);
    EXPECT_EQ(map.leds[1].number, 7);
    EXPECT_EQ(map.leds[1].off, 1);
    EXPECT_EQ(map.leds[2].component, "LED3");
    EXPECT_TRUE(map.matches("APC mini mk2:APC mini mk2 Contr 24:0"));
    EXPECT_FALSE(map.matches("nanoKONTROL2:nanoKONTROL2 MIDI 1 28:0"));
}

struct Bad {
    const char* text;
    const char* error;
};

const Bad kBad[] = {
    {"", "Bad MIDI map test.map: it maps no control; give it note, cc or led lines."},
    {"note 1:1 press blackout\nplay 1:2 blackout\n",
     "Bad MIDI map test.map, line 2: unknown word \"play\"; a line starts with note, cc, led, "
     "match, connect or release."},
    {"note 0:1 press blackout\n",
     "Bad MIDI map test.map, line 1: the control \"0:1\" must be CHANNEL:NUMBER with a channel "
     "from 1 to 16 and a number from 0 to 127."},
    {"cc 1:128 press blackout\n",
     "Bad MIDI map test.map, line 1: the control \"1:128\" must be CHANNEL:NUMBER with a channel "
     "from 1 to 16 and a number from 0 to 127."},
    {"note 1:1 press blakout\n",
     "Bad MIDI map test.map, line 1: 'blakout' is no button of the desk; name one as Button1 ... "
     "Button29 or as blackout, flash, next, speed+, speed-, audio+, audio- and the like."},
    {"note 1:1 press program 41\n",
     "Bad MIDI map test.map, line 1: a program is a number from 0 to 40, not '41'."},
    {"note 1:1 press flash\n",
     "Bad MIDI map test.map, line 1: FLASH is held, not pressed: use hold flash or toggle flash."},
    {"note 1:1 hold blackout\n",
     "Bad MIDI map test.map, line 1: only FLASH is held; hold takes flash, and press takes the "
     "other commands."},
    {"note 1:1 fader speed\n",
     "Bad MIDI map test.map, line 1: a note is no fader; a fader or knob sends cc."},
    {"cc 1:1 fader speed 0 10\n",
     "Bad MIDI map test.map, line 1: the range 0 10 of speed must be two numbers from 0 to 9."},
    {"cc 1:1 fader volume\n",
     "Bad MIDI map test.map, line 1: a fader line is: cc CHANNEL:NUMBER fader speed|program|audio "
     "[LOW HIGH]."},
    {"note 1:1 press next\n# two jobs\nnote 1:1 press blackout\n",
     "Bad MIDI map test.map, line 3: note 1:1 is already mapped on line 1; give each control one "
     "job."},
    {"led strobe note 1:1 127\n",
     "Bad MIDI map test.map, line 1: unknown lamp \"strobe\"; a LED shows blackout, flash, invers, "
     "direction, auto-switch, auto-speed, beat, power, channel1 to channel8, or program, speed or "
     "audio N."},
    {"led audio 4 note 1:1 127\n",
     "Bad MIDI map test.map, line 1: a led line for audio is: led audio N note|cc CHANNEL:NUMBER "
     "ON [OFF], N from 0 to 3."},
    {"led flash note 1:1 128\n",
     "Bad MIDI map test.map, line 1: the LED value \"128\" must be from 0 to 127."},
    {"led flash note 1:1 1\nled blackout note 1:1 5\n",
     "Bad MIDI map test.map, line 2: the LED of note 1:1 already has a job on line 1; give each "
     "LED one."},
    {"connect F0 00 20\nnote 1:1 press next\n",
     "Bad MIDI map test.map, line 1: the bytes are no MIDI message: SysEx runs from F0 to F7 with "
     "bytes below 80 between, another message is a status byte and its data."},
    {"connect F0 0G F7\n",
     "Bad MIDI map test.map, line 1: the byte \"0G\" must be two hex digits, as in F0 or 7F."},
    {"match a\nmatch b\n",
     "Bad MIDI map test.map, line 2: the ports are already matched on line 1; a map has one match "
     "line."},
    {"note 1:1 press next\x01\n",
     "Bad MIDI map test.map, line 1: not text (a byte 0x01); a map is a text file."},
};

TEST(MidiMapFileTest, TheFirstMistakeIsOneSentenceWithItsLine) {
    for (const Bad& bad : kBad) {
        const auto result = MidiMapFile::parse(bad.text, "test.map");
        EXPECT_FALSE(result.map) << bad.text;
        EXPECT_EQ(result.error, bad.error) << bad.text;
    }
}

TEST(MidiMapFileTest, AFileThatCannotBeReadIsOneSentence) {
    const auto result = MidiMapFile::read("/nonexistent/midi.map");
    EXPECT_EQ(result.error, "Cannot read the MIDI map /nonexistent/midi.map (No such file or "
                            "directory); name a readable map file or a built-in map with "
                            "--midi-map.");
}

// A pipe nobody writes to must not hold the desk's start for ever.
TEST(MidiMapFileTest, APipeOrADirectoryIsRefusedAtOnce) {
    const test::TempDir dir;
    const std::string fifo = dir.file("map.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* kind;
    } cases[] = {{fifo, "a pipe"}, {dir.path().string(), "a folder"}, {"/dev/null", "a device"}};
    for (const auto& c : cases) {
        const auto result = MidiMapFile::read(c.path);
        EXPECT_FALSE(result.map) << c.path;
        EXPECT_NE(result.error.find(std::string("it is ") + c.kind + ", not a plain file"),
                  std::string::npos)
            << result.error;
    }
}

// Learn mode writes lines this way; each must read back as the binding it was written from.
TEST(MidiMapFileTest, ABindingsLineReadsBackAsTheBinding) {
    const MidiMap map = parsed("note 1:1 press blackout\nnote 1:2 press program 12\n"
                               "note 3:3 hold flash\ncc 1:4 toggle flash\ncc 1:5 fader audio 3 0\n"
                               "cc 2:6 press speed 4\nnote 1:7 press follow\nnote 1:8 press 7\n");
    for (const MidiBinding& b : map.bindings) {
        const MidiMap again = parsed(MidiMapFile::lineOf(b));
        ASSERT_EQ(again.bindings.size(), 1u);
        const MidiBinding& a = again.bindings[0];
        EXPECT_EQ(a.control, b.control) << MidiMapFile::lineOf(b);
        EXPECT_EQ(a.action, b.action) << MidiMapFile::lineOf(b);
        EXPECT_EQ(a.command, b.command) << MidiMapFile::lineOf(b);
        EXPECT_EQ(a.low, b.low) << MidiMapFile::lineOf(b);
        EXPECT_EQ(a.high, b.high) << MidiMapFile::lineOf(b);
    }
}

TEST(MidiMapFileTest, ALearnedBindingTakesThePlaceOfTheControlsLineOrIsAdded) {
    const std::string text = "# mine\nnote 1:1 press next   # N\nled flash note 1:1 3\n"
                             "note 1:2 press blackout";
    MidiBinding b;
    b.control = {MidiControl::Kind::Note, 0, 1};
    b.command = DeskCommand::follow();
    EXPECT_EQ(MidiMapFile::withBinding(text, b),
              "# mine\nnote 1:1 press follow\nled flash note 1:1 3\nnote 1:2 press blackout\n");
    b.control = {MidiControl::Kind::Cc, 0, 1};
    EXPECT_EQ(MidiMapFile::withBinding(text, b), text + "\ncc 1:1 press follow\n");
    EXPECT_EQ(MidiMapFile::withBinding("", b), "cc 1:1 press follow\n");
}

} // namespace
} // namespace zrv
