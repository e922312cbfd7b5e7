#include "CommandLine.h"

#include <gtest/gtest.h>

namespace zrv {
namespace {

using Audio = AudioOptions::Mode;
using Action = HostOptions::Action;

TEST(CommandLineTest, ReadsEachFormOfTheCommand) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        Audio audio;
        std::string plugin;
        std::string source;
        std::vector<Track> tracks;
    };
    const Case cases[] = {
        {{}, Action::Run, Audio::Default, "", "", {}},
        {{"--capture"}, Action::Run, Audio::Capture, "", "", {}},
        {{"--capture", "alsa_input.usb"}, Action::Run, Audio::Capture, "", "alsa_input.usb", {}},
        {{"--capture=mic", "--plugin", "x.so"}, Action::Run, Audio::Capture, "x.so", "mic", {}},
        {{"--demo"}, Action::Run, Audio::Play, "", "", {Track::demo()}},
        {{"a.wav", "--demo", "b.flac"},
         Action::Run,
         Audio::Play,
         "",
         "",
         {Track::file("a.wav"), Track::demo(), Track::file("b.flac")}},
        {{"--plugin=/p/v.so", "--", "--odd.mp3"},
         Action::Run,
         Audio::Play,
         "/p/v.so",
         "",
         {Track::file("--odd.mp3")}},
        {{"--list-sources"}, Action::ListSources, Audio::Default, "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto result = CommandLine::parse(c.args);
        ASSERT_EQ(result.asked.error, "");
        EXPECT_EQ(result.asked.request, ProgramCommandLine::Request::Run);
        EXPECT_EQ(result.options.action, c.action);
        EXPECT_EQ(result.options.audio.mode, c.audio);
        EXPECT_EQ(result.options.pluginPath.value_or(""), c.plugin);
        EXPECT_EQ(result.options.audio.captureSource, c.source);
        EXPECT_EQ(result.options.audio.tracks, c.tracks);
    }
}

TEST(CommandLineTest, BadArgumentsAreUsageErrorsInOneSentence) {
    const std::vector<std::string> bad[] = {
        {"--bogus"}, {"--plugin"}, {"-x"}, {"--capture", "--demo"}, {"a.wav", "--capture"}};
    for (const auto& args : bad) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const auto result = CommandLine::parse(args);
        EXPECT_FALSE(result.asked.error.empty());
        EXPECT_EQ(result.asked.error.back(), '.');
    }
}

TEST(CommandLineTest, TheConventionsRequestsComeBackBesideTheOptions) {
    using Request = ProgramCommandLine::Request;
    const std::pair<std::vector<std::string>, Request> cases[] = {
        {{"--help"}, Request::Help},
        {{"-h", "--capture"}, Request::Help},
        {{"--version"}, Request::Version},
        {{"--man-page"}, Request::ManPage},
    };
    for (const auto& [args, request] : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const auto result = CommandLine::parse(args);
        EXPECT_EQ(result.asked.error, "");
        EXPECT_EQ(result.asked.request, request);
    }
}

} // namespace
} // namespace zrv
