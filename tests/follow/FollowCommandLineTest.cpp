#include "FollowCommandLine.h"

#include <gtest/gtest.h>

namespace zrv {
namespace {

struct Case {
    std::vector<const char*> arguments;
    FollowOptions::Action action;
    AudioOptions::Mode audio;
    std::string source;
    std::vector<Track> tracks;
    std::string detectFile;
};

using Action = FollowOptions::Action;
using Audio = AudioOptions::Mode;

QStringList withProgram(const std::vector<const char*>& arguments) {
    QStringList list{"zrvfollow"};
    for (const char* argument : arguments)
        list << argument;
    return list;
}

TEST(FollowCommandLineTest, ReadsWhatToDo) {
    const std::vector<Case> cases = {
        {{}, Action::Run, Audio::Default, "", {}, ""},
        {{"--capture"}, Action::Run, Audio::Capture, "", {}, ""},
        {{"--capture", "alsa_input.usb"}, Action::Run, Audio::Capture, "alsa_input.usb", {}, ""},
        {{"a.wav", "b.flac"},
         Action::Run,
         Audio::Play,
         "",
         {Track::file("a.wav"), Track::file("b.flac")},
         ""},
        {{"a.wav", "--demo"},
         Action::Run,
         Audio::Play,
         "",
         {Track::demo(), Track::file("a.wav")},
         ""},
        {{"--detect", "song.wav"}, Action::Detect, Audio::Default, "", {}, "song.wav"},
        {{"--detect=song.wav"}, Action::Detect, Audio::Default, "", {}, "song.wav"},
        {{"--list-sources"}, Action::ListSources, Audio::Default, "", {}, ""},
    };
    for (const auto& c : cases) {
        const auto result = FollowCommandLine::parse(withProgram(c.arguments));
        const std::string shown = withProgram(c.arguments).join(' ').toStdString();
        ASSERT_EQ(result.asked.error, "") << shown;
        EXPECT_EQ(result.asked.request, ProgramCommandLine::Request::Run) << shown;
        EXPECT_EQ(result.options.action, c.action) << shown;
        if (c.action != Action::Run)
            continue;
        EXPECT_EQ(result.options.audio.mode, c.audio) << shown;
        EXPECT_EQ(result.options.audio.captureSource, c.source) << shown;
        EXPECT_EQ(result.options.audio.tracks, c.tracks) << shown;
    }
    EXPECT_EQ(FollowCommandLine::parse(withProgram({"--detect", "x.wav"})).options.detectFile,
              "x.wav");
}

TEST(FollowCommandLineTest, FollowsTheBeatUnlessAskedForTheKicks) {
    using What = Follower::What;
    const std::vector<std::pair<std::vector<const char*>, What>> cases = {
        {{}, What::Beats},
        {{"--beats", "a.wav"}, What::Beats},
        {{"--kicks", "--capture"}, What::Kicks},
        {{"--kicks", "--detect", "a.wav"}, What::Kicks},
        {{"--detect", "a.wav", "--beats"}, What::Beats},
        {{"--beats", "--activation", "net", "--capture"}, What::NetBeats},
        {{"--activation=net", "--detect", "a.wav"}, What::NetBeats},
        {{"--activation", "onsets"}, What::Beats},
    };
    for (const auto& [arguments, what] : cases) {
        const auto result = FollowCommandLine::parse(withProgram(arguments));
        const std::string shown = withProgram(arguments).join(' ').toStdString();
        ASSERT_EQ(result.asked.error, "") << shown;
        EXPECT_EQ(result.options.follow, what) << shown;
        // The kicks go out as heard; a beat is known long before it is due.
        EXPECT_EQ(result.options.audio.captureFragmentMs, what == What::Kicks
                                                              ? AudioOptions::kShortFragmentMs
                                                              : FollowCommandLine::kBeatFragmentMs)
            << shown;
    }
}

// Only the words are read here: no Link session is joined and nothing multicasts, so no
// network namespace is needed; follow_clock_test runs a real session inside one of its own
// (unshare -n, lo up).
TEST(FollowCommandLineTest, PassesTheBeatOnWhereAsked) {
    struct Case {
        std::vector<const char*> arguments;
        std::optional<std::string> midiPort;
        bool link;
        std::size_t tracks;
    };
    const std::vector<Case> cases = {
        {{}, std::nullopt, false, 0},
        {{"--link", "--capture"}, std::nullopt, true, 0},
        {{"--midi-clock", "a.wav"}, "", false, 1}, // the file is not the port
        {{"--midi-clock=laser:in", "--link", "--demo"}, "laser:in", true, 1},
    };
    for (const Case& c : cases) {
        const auto result = FollowCommandLine::parse(withProgram(c.arguments));
        const std::string shown = withProgram(c.arguments).join(' ').toStdString();
        ASSERT_EQ(result.asked.error, "") << shown;
        EXPECT_EQ(result.options.passOn.midiPort, c.midiPort) << shown;
        EXPECT_EQ(result.options.passOn.link, c.link) << shown;
        EXPECT_EQ(result.options.audio.tracks.size(), c.tracks) << shown;
    }
    EXPECT_EQ(FollowCommandLine::parse(withProgram({"--ahead", "12.5"})).options.ahead.count(),
              12'500);
}

TEST(FollowCommandLineTest, TheConventionsRequestsComeBackBesideTheOptions) {
    using Request = ProgramCommandLine::Request;
    const std::vector<std::pair<std::vector<const char*>, Request>> cases = {
        {{"-h"}, Request::Help},
        {{"--help", "a.wav"}, Request::Help},
        {{"--version"}, Request::Version},
        {{"--man-page"}, Request::ManPage},
    };
    for (const auto& [arguments, request] : cases) {
        const auto result = FollowCommandLine::parse(withProgram(arguments));
        const std::string shown = withProgram(arguments).join(' ').toStdString();
        EXPECT_EQ(result.asked.error, "") << shown;
        EXPECT_EQ(result.asked.request, request) << shown;
    }
}

TEST(FollowCommandLineTest, RefusesUsageItCannotFollow) {
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"},
        {"--detect"},
        {"--detect", "a.wav", "b.wav"},
        {"--detect", "a.wav", "--capture"},
        {"--capture", "one", "two"},
        {"--capture", "--demo"},
        {"--beats", "--kicks"},
        {"--list-sources", "a.wav"},
        {"--list-sources", "--capture"},
        {"--midi-clock="},
        {"--detect", "a.wav", "--link"},
        {"--list-sources", "--midi-clock"},
        {"--ahead", "101"},
        {"--ahead", "-5"},
        {"--ahead", "soon"},
        {"--kicks", "--ahead", "10"},
        {"--detect", "a.wav", "--ahead", "10"},
        {"--activation", "guess"},
        {"--kicks", "--activation", "net"},
    };
    for (const auto& arguments : bad) {
        const auto result = FollowCommandLine::parse(withProgram(arguments));
        const std::string& error = result.asked.error;
        EXPECT_FALSE(error.empty()) << withProgram(arguments).join(' ').toStdString();
        // Shown as "zrvfollow: <sentence>" by the shared convention, so it is a whole one.
        EXPECT_EQ(error.back(), '.') << error;
    }
}

TEST(FollowCommandLineTest, HelpNamesEveryOptionButTheHiddenOne) {
    const std::string help = ProgramCommandLine(FollowCommandLine::description()).help();
    for (const char* option : {"--beats", "--kicks", "--capture [SOURCE]", "--demo",
                               "--detect FILE", "--link", "--ahead MS", "--midi-clock[=PORT]",
                               "--help", "--version", "FILE...", "Usage: zrvfollow "})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_EQ(help.find("--man-page"), std::string::npos);
}

TEST(FollowCommandLineTest, UnknownOptionIsNamed) {
    EXPECT_EQ(FollowCommandLine::parse(withProgram({"--bogus"})).asked.error,
              "unknown option --bogus.");
}

} // namespace
} // namespace zrv
