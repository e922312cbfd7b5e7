#include "CommandLine.h"
#include "DeskCommandLine.h"
#include "FollowCommandLine.h"
#include "PartyCommandLine.h"
#include "SyncCommandLine.h"

#include <gtest/gtest.h>

#include <functional>

namespace zrv {
namespace {

SettingsFile::Result settings(const std::string& text) {
    return SettingsFile::parse(text, "/s", "/home/u");
}

// Each program reads its own section through its own parser, the command line over it.
TEST(ProgramSettings, EachProgramReadsItsOwnSectionAndTheCommandLineWins) {
    const auto file = settings("[zrvdesk]\noutput ola\npatch ~/rig.patch\nstart follow\n"
                               "start speed 3\nosc 9000\nmidi nano\n"
                               "[zrvfollow]\nkicks\nlink\nmidi-clock system:in\n"
                               "[zrvsync]\nfrom os2l:1234\nahead 20\n"
                               "[vishost]\ncapture monitor\n"
                               "[zrvparty]\nsource plugin\noutput trace:/t\n");
    {
        const auto desk = DeskCommandLine::parse(file, {});
        ASSERT_EQ(desk.asked.error, "");
        EXPECT_EQ(desk.options.outputs, std::vector<std::string>{"ola"});
        EXPECT_EQ(desk.options.patch, "/home/u/rig.patch");
        EXPECT_EQ(desk.options.start,
                  (std::vector<DeskCommand>{DeskCommand::follow(), DeskCommand::speed(3)}));
        ASSERT_TRUE(desk.options.osc);
        EXPECT_EQ(desk.options.osc->port, 9000);
        EXPECT_EQ(desk.options.midiPort, "nano");
        const auto over = DeskCommandLine::parse(file, {"--output", "none", "--midi", "apc"});
        EXPECT_EQ(over.options.outputs, std::vector<std::string>{"none"});
        EXPECT_EQ(over.options.midiPort, "apc");
        EXPECT_EQ(over.options.patch, "/home/u/rig.patch");
    }
    {
        const auto follow = FollowCommandLine::parse(file, {});
        ASSERT_EQ(follow.asked.error, "");
        EXPECT_EQ(follow.options.follow, Follower::What::Kicks);
        EXPECT_TRUE(follow.options.passOn.link);
        EXPECT_EQ(follow.options.passOn.midiPort, "system:in");
        const auto over = FollowCommandLine::parse(file, {"--beats", "--ahead", "10", "a.wav"});
        ASSERT_EQ(over.asked.error, "");
        EXPECT_EQ(over.options.follow, Follower::What::Beats);
        EXPECT_EQ(over.options.audio.mode, AudioOptions::Mode::Play);
    }
    {
        const auto sync = SyncCommandLine::parse(file, {});
        ASSERT_EQ(sync.asked.error, "");
        EXPECT_EQ(sync.options.source, SyncOptions::Source::Os2l);
        EXPECT_EQ(SyncCommandLine::parse(file, {"--from", "link"}).options.source,
                  SyncOptions::Source::Link);
    }
    {
        const auto host = CommandLine::parse(file, {});
        ASSERT_EQ(host.asked.error, "");
        EXPECT_EQ(host.options.audio.mode, AudioOptions::Mode::Capture);
        EXPECT_EQ(host.options.audio.captureSource, "monitor");
        // Files to play replace the file's capture rather than clash with it.
        const auto files = CommandLine::parse(file, {"song.wav"});
        ASSERT_EQ(files.asked.error, "");
        EXPECT_EQ(files.options.audio.mode, AudioOptions::Mode::Play);
    }
    {
        const auto party = PartyOptions::parse(file, {});
        ASSERT_EQ(party.asked.error, "");
        EXPECT_EQ(party.options.source, "vishost");
        EXPECT_EQ(party.options.deskArguments, (std::vector<std::string>{"--output", "trace:/t"}));
        EXPECT_EQ(PartyOptions::parse(file, {"--follow"}).options.source, "zrvfollow");
        EXPECT_EQ(PartyOptions::parse(settings(""), {}).options.source, "zrvfollow");
    }
}

TEST(ProgramSettings, ABadSettingIsBlamedOnItsLineAndAMistakeOnTheCommandLineIsNot) {
    using Parse = std::function<ProgramCommandLine::Parsed(const SettingsFile::Result&,
                                                           const std::vector<std::string>&)>;
    const Parse desk = [](const auto& f, const auto& a) {
        return DeskCommandLine::parse(f, a).asked;
    };
    const Parse follow = [](const auto& f, const auto& a) {
        return FollowCommandLine::parse(f, a).asked;
    };
    const Parse sync = [](const auto& f, const auto& a) {
        return SyncCommandLine::parse(f, a).asked;
    };
    const Parse party = [](const auto& f, const auto& a) {
        return PartyOptions::parse(f, a).asked;
    };
    struct Case {
        Parse parse;
        std::string text;
        std::vector<std::string> args;
        std::string says; // empty: no error
        bool inFile;
    };
    const std::vector<Case> cases = {
        {desk, "[zrvdesk]\nstart beat\n", {}, "line 2: --start takes follow, program N", true},
        {desk, "[zrvdesk]\nstart program 41\n", {}, "line 2: ", true},
        {desk, "[zrvdesk]\nosc 70000\n", {}, "line 2: ", true},
        {desk, "[zrvdesk]\nosc 9000\n", {"--osc", "x"}, "", false},
        {desk, "[zrvdesk]\nosc 9000\n", {"--bogus"}, "unknown option --bogus.", false},
        {follow, "[zrvfollow]\nahead 20\nkicks\n", {}, "line 3: --ahead goes with --beats", true},
        {follow, "[zrvfollow]\nactivation magic\n", {}, "line 2: --activation is", true},
        // The command line's --beats replaces the file's kicks, and the ahead stands.
        {follow, "[zrvfollow]\nahead 20\nkicks\n", {"--beats"}, "", false},
        {sync, "[zrvsync]\nahead 900\n", {"--from", "link"}, "line 2: --ahead takes", true},
        // zrvsync needs --from; without it in either place the command line is at fault.
        {sync, "[zrvsync]\nahead 20\n", {}, "", false},
        {party, "[zrvparty]\nsource vlc\n", {}, "line 2: --source is follow, sync or plugin", true},
        {party, "[zrvparty]\nsource sync\n", {"--plugin"}, "", false},
        {party, "[zrvdesk]\nnonsense here\n", {}, "", false},
    };
    for (const auto& c : cases) {
        const auto parsed = c.parse(settings(c.text), c.args);
        EXPECT_EQ(parsed.errorInFile, c.inFile) << c.text << " -> " << parsed.error;
        if (c.says.empty())
            continue;
        EXPECT_NE(parsed.error.find(c.says), std::string::npos) << c.text << " -> " << parsed.error;
        if (c.inFile) {
            EXPECT_EQ(parsed.error.rfind("Bad settings /s, line ", 0), 0u) << parsed.error;
        }
    }
}

} // namespace
} // namespace zrv
