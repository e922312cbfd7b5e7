#include "SyncCommandLine.h"

#include <gtest/gtest.h>

namespace zrv {
namespace {

using Source = SyncOptions::Source;

QStringList withProgram(const std::vector<const char*>& arguments) {
    QStringList list{"zrvsync"};
    for (const char* argument : arguments)
        list << argument;
    return list;
}

struct Good {
    std::vector<const char*> arguments;
    Source source;
    int beatsPerBar;
    std::string midiPort;
    int tcpPort;
    std::optional<std::pair<int, int>> note;
    long long aheadMicros;
    std::optional<std::string> toMidi = std::nullopt;
    bool toLink = false;
};

TEST(SyncCommandLineTest, ReadsTheClockAndItsSettings) {
    const std::vector<Good> cases = {
        {{}, Source::Link, 4, "", 9996, std::nullopt, 0},
        {{"--from", "link:3"}, Source::Link, 3, "", 9996, std::nullopt, 0},
        {{"--from", "midi"}, Source::Midi, 4, "", 9996, std::nullopt, 0},
        {{"--from", "midi:system:midi_capture_1"},
         Source::Midi,
         4,
         "system:midi_capture_1",
         9996,
         std::nullopt,
         0},
        {{"--from", "midi", "--note", "10:36"}, Source::Midi, 4, "", 9996, std::pair{10, 36}, 0},
        {{"--from", "os2l:0"}, Source::Os2l, 4, "", 0, std::nullopt, 0},
        {{"--from=os2l:5000", "--ahead", "2.5"}, Source::Os2l, 4, "", 5000, std::nullopt, 2500},
        {{"--to", "midi"}, Source::Link, 4, "", 9996, std::nullopt, 0, ""},
        {{"--from", "os2l", "--to", "midi:laser:in", "--to", "link"},
         Source::Os2l,
         4,
         "",
         9996,
         std::nullopt,
         0,
         "laser:in",
         true},
        {{"--to=link", "--from", "midi"}, Source::Midi, 4, "", 9996, std::nullopt, 0, {}, true},
    };
    for (const Good& c : cases) {
        const auto result = SyncCommandLine::parse(withProgram(c.arguments));
        const std::string shown = withProgram(c.arguments).join(' ').toStdString();
        ASSERT_EQ(result.asked.error, "") << shown;
        EXPECT_EQ(result.asked.request, ProgramCommandLine::Request::Run) << shown;
        const SyncOptions& o = result.options;
        EXPECT_EQ(o.source, c.source) << shown;
        EXPECT_EQ(o.beatsPerBar, c.beatsPerBar) << shown;
        EXPECT_EQ(o.midiPort, c.midiPort) << shown;
        EXPECT_EQ(o.tcpPort, c.tcpPort) << shown;
        EXPECT_EQ(o.note.has_value(), c.note.has_value()) << shown;
        if (o.note && c.note) {
            EXPECT_EQ(o.note->channel, c.note->first) << shown;
            EXPECT_EQ(o.note->note, c.note->second) << shown;
        }
        EXPECT_EQ(o.ahead.count(), c.aheadMicros) << shown;
        EXPECT_EQ(o.to.midiPort, c.toMidi) << shown;
        EXPECT_EQ(o.to.link, c.toLink) << shown;
    }
}

TEST(SyncCommandLineTest, BadValuesAreOneSentenceEach) {
    const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
        {{"--from", "ableton"}, "--from takes link, midi or os2l"},
        {{"--from", "link:0"}, "The Link quantum"},
        {{"--from", "link:four"}, "The Link quantum"},
        {{"--from", "midi:"}, "A JACK port must follow midi:"},
        {{"--from", "os2l:70000"}, "The OS2L TCP port"},
        {{"--from", "midi", "--note", "17:36"}, "--note takes a channel"},
        {{"--from", "midi", "--note", "1:128"}, "--note takes a channel"},
        {{"--from", "midi", "--note", "36"}, "--note takes a channel"},
        {{"--from", "link", "--note", "1:36"}, "--note goes with --from midi"},
        {{"--ahead", "-1"}, "--ahead takes milliseconds"},
        {{"--ahead", "501"}, "--ahead takes milliseconds"},
        {{"--ahead", "nan"}, "--ahead takes milliseconds"},
        {{"extra"}, "zrvsync takes no arguments"},
        {{"--to", "dmx"}, "--to takes midi or link"},
        {{"--to", "midi:"}, "A JACK port must follow midi:"},
        {{"--to", "midi", "--to", "midi:x"}, "--to midi is given twice"},
        {{"--from", "os2l", "--to", "link", "--to", "link"}, "--to link is given twice"},
        {{"--to", "link"}, "--to link cannot lead the Link session it follows"},
    };
    for (const auto& [arguments, start] : cases) {
        const auto result = SyncCommandLine::parse(withProgram(arguments));
        const std::string shown = withProgram(arguments).join(' ').toStdString();
        const std::string& error = result.asked.error;
        EXPECT_EQ(error.rfind(start, 0), 0u) << shown << ": " << error;
        EXPECT_EQ(error.back(), '.') << shown;
        EXPECT_EQ(error.find('\n'), std::string::npos) << shown;
    }
}

} // namespace
} // namespace zrv
