// zrvfollow run as the user runs it, with no sound server and no desk: what it says and how
// it ends.
#include "ChildProcess.h"
#include "PseudoTerminal.h"
#include "TempDir.h"
#include "TestWav.h"
#include "TextFile.h"

#include <EndpointLocation.h>
#include <LinkNames.h>
#include <WindowEndpoint.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <set>
#include <unistd.h>

namespace zrv {
namespace {

struct ZrvfollowProcessTest : ::testing::Test {
    std::map<std::string, std::string> environment() const {
        return {
            {"XDG_RUNTIME_DIR", dir.path().string()},
            {"PULSE_SERVER", "unix:" + (dir.path() / "no-sound-server").string()},
        };
    }
    std::optional<int> run(const std::vector<std::string>& args) {
        test::ChildProcess child(ZRVFOLLOW_PATH, args, environment(), errPath());
        return child.waitForExit();
    }
    std::string writeKicks(double seconds) const {
        const std::string path = (dir.path() / "kicks.wav").string();
        writeTestWav(path, 44100, 2, static_cast<long>(44100 * seconds), [](long i) {
            return static_cast<float>(0.9 * std::sin(2.0 * std::numbers::pi * 60.0 * i / 44100.0));
        });
        return path;
    }
    std::string errPath() const { return (dir.path() / "stderr.txt").string(); }
    std::string stderrText() const { return test::readText(errPath()); }

    const test::TempDir dir;
};

TEST_F(ZrvfollowProcessTest, AFileThatCannotBePlayedIsOneSentenceAndTheNextOnePlays) {
    const std::string kicks = writeKicks(0.5);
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

// On a terminal the status line says whether a desk takes the beats, and every sentence
// stands on a line of its own, also one said while the status line is up.
TEST_F(ZrvfollowProcessTest, OnATerminalEverySentenceStandsOnItsOwnLine) {
    test::PseudoTerminal terminal;
    ASSERT_TRUE(terminal.opened());
    // Long enough to play on after the desk has been found, a second after it opened.
    test::ChildProcess child(ZRVFOLLOW_PATH, {writeKicks(5.0)}, environment(), terminal.path());
    using namespace std::chrono_literals;
    ASSERT_TRUE(terminal.readUntil("no desk\033[K", 20s)) << terminal.text();
    const WindowEndpoint desk(
        kControllerWindowTitle, [](const std::string&) {},
        EndpointLocation(dir.path().string(), ::getuid()));
    ASSERT_TRUE(desk.receiving());
    ASSERT_TRUE(terminal.readUntil("Found the desk", 20s)) << terminal.text();
    ASSERT_TRUE(terminal.readUntil("  desk\033[K", 20s)) << terminal.text();
    EXPECT_EQ(child.waitForExit(), 0);
    terminal.read();

    const auto lines = terminal.screenLines();
    // In any order: the player says its sentence from a thread of its own.
    const std::multiset<std::string> sentences(lines.begin(), lines.end() - 1);
    EXPECT_EQ(
        sentences,
        (std::multiset<std::string>{
            "zrvfollow: Following the beat, playing " + (dir.path() / "kicks.wav").string() + ".",
            "zrvfollow: No desk is running: the beats go nowhere until one starts.",
            "zrvfollow: No sound server to play to (Connection refused); playing silently "
            "in real time.",
            "zrvfollow: Found the desk: the beats reach it now."}))
        << terminal.text();
    // The last state stays standing below them, and the lines end with the program.
    EXPECT_NE(lines.back().find(" BPM "), std::string::npos) << lines.back();
    EXPECT_TRUE(lines.back().ends_with("  desk")) << lines.back();
    EXPECT_TRUE(terminal.text().ends_with("\n"));
}

TEST_F(ZrvfollowProcessTest, ListingTheSourcesWithoutASoundServerSaysWhy) {
    EXPECT_EQ(run({"--list-sources"}), 1);
    EXPECT_EQ(stderrText(), "zrvfollow: Cannot list the sound sources: Connection refused (is a "
                            "sound server running?).\n");
}

} // namespace
} // namespace zrv
