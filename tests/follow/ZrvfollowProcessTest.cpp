// zrvfollow run as the user runs it, with no sound server and no desk: what it says and how
// it ends.
#include "ChildProcess.h"
#include "TempDir.h"
#include "TestWav.h"
#include "TextFile.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>

namespace zrv {
namespace {

struct ZrvfollowProcessTest : ::testing::Test {
    std::optional<int> run(const std::vector<std::string>& args) {
        const std::map<std::string, std::string> env = {
            {"XDG_RUNTIME_DIR", dir.path().string()},
            {"PULSE_SERVER", "unix:" + (dir.path() / "no-sound-server").string()},
        };
        test::ChildProcess child(ZRVFOLLOW_PATH, args, env, errPath());
        return child.waitForExit();
    }
    std::string errPath() const { return (dir.path() / "stderr.txt").string(); }
    std::string stderrText() const { return test::readText(errPath()); }

    const test::TempDir dir;
};

TEST_F(ZrvfollowProcessTest, AFileThatCannotBePlayedIsOneSentenceAndTheNextOnePlays) {
    const std::string kicks = (dir.path() / "kicks.wav").string();
    writeTestWav(kicks, 44100, 2, 44100 / 2, [](long i) {
        return static_cast<float>(0.9 * std::sin(2.0 * std::numbers::pi * 60.0 * i / 44100.0));
    });
    const std::string missing = (dir.path() / "missing.wav").string();
    // Played silently in real time to its end, then zrvfollow is done.
    EXPECT_EQ(run({missing, kicks}), 0);
    const std::string err = stderrText();
    const std::string sentence =
        "zrvfollow: Cannot play " + missing + ": No such file or directory.\n";
    ASSERT_NE(err.find(sentence), std::string::npos) << err;
    EXPECT_EQ(err.find(sentence, err.find(sentence) + 1), std::string::npos)
        << "said twice: " << err;
    EXPECT_NE(err.find("zrvfollow: Following the beat, playing 2 tracks.\n"), std::string::npos)
        << err;
}

TEST_F(ZrvfollowProcessTest, NothingPlayableEndsAtOnceWithOneSentence) {
    const std::string text = (dir.path() / "notes.txt").string();
    std::ofstream(text) << "not a sound\n";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{text},
         "zrvfollow: Cannot play " + text +
             ": not a sound format this program can read (Format not recognised).\n"},
        {{"/nonexistent/a.wav"},
         "zrvfollow: Cannot play /nonexistent/a.wav: No such file or directory.\n"},
        {{"/nonexistent/a.wav", "/"},
         "zrvfollow: None of the 2 files can be played; cannot play /nonexistent/a.wav: No such "
         "file or directory.\n"},
    };
    for (const auto& [args, said] : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(run(args), 1);
        EXPECT_EQ(stderrText(), said);
    }
}

TEST_F(ZrvfollowProcessTest, ListingTheSourcesWithoutASoundServerSaysWhy) {
    EXPECT_EQ(run({"--list-sources"}), 1);
    EXPECT_EQ(stderrText(), "zrvfollow: Cannot list the sound sources: Connection refused (is a "
                            "sound server running?).\n");
}

} // namespace
} // namespace zrv
