#include "ChildProcess.h"
#include "TempDir.h"
#include "TestWav.h"
#include "TextFile.h"
#include "WaitUntil.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace zrv {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;

std::string fakePlugin(const char* name) {
    return std::string(FAKE_PLUGIN_DIR) + "/" + name;
}

// vishost run as the user runs it, with the recording plug-in writing down every call.
// No sound server is reachable here, so playback is silent and in real time.
struct VishostProcessTest : ::testing::Test {
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& args,
                                        std::map<std::string, std::string> env = {}) {
        env.emplace("QT_QPA_PLATFORM", "offscreen");
        env.emplace("XDG_RUNTIME_DIR", dir.path().string());
        env.emplace("PULSE_SERVER", "unix:" + (dir.path() / "no-sound-server").string());
        env.emplace("FAKE_PLUGIN_LOG", logPath());
        // Nor a session bus: these runs are about the host's own life, not remote control.
        env.emplace("DBUS_SESSION_BUS_ADDRESS",
                    "unix:path=" + (dir.path() / "no-session-bus").string());
        return std::make_unique<ChildProcess>(VISHOST_PATH, args, env, errPath());
    }
    std::optional<int> run(const std::vector<std::string>& args) {
        return start(args)->waitForExit();
    }

    std::string logPath() const { return (dir.path() / "plugin.log").string(); }
    std::string errPath() const { return (dir.path() / "stderr.txt").string(); }
    std::vector<std::string> logLines() const { return test::linesOf(logPath()); }
    std::string stderrText() const { return test::readText(errPath()); }
    // The spectrum levels the plug-in saw, one per frame.
    std::vector<int> frameLevels() const {
        std::vector<int> levels;
        for (const auto& line : logLines())
            if (line.starts_with("Render "))
                levels.push_back(std::stoi(line.substr(7)));
        return levels;
    }
    // Gives up early when the child has ended.
    static bool waitUntil(const std::function<bool()>& done, ChildProcess& child) {
        test::waitUntil([&] { return done() || !child.running(); }, std::chrono::seconds(30));
        return done();
    }
    // load, Init with the audio format, frames, then Quit and the unload last.
    void expectOrderlyRun(const std::string& format) const {
        const auto lines = logLines();
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[0], "load");
        EXPECT_EQ(lines[1], "Init " + format);
        EXPECT_TRUE(lines[2].starts_with("Render"));
        EXPECT_EQ(lines[lines.size() - 2], "Quit");
        EXPECT_EQ(lines.back(), "unload");
    }

    const test::TempDir dir; // also vishost's runtime directory
};

TEST_F(VishostProcessTest, EachTerminationSignalEndsTheHostInOrder) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        fs::remove(logPath());
        auto child = start({"--plugin", fakePlugin("fake_recording.so"), "--demo"});
        ASSERT_TRUE(waitUntil([&] { return frameLevels().size() >= 3; }, *child)) << stderrText();
        child->signal(sig);
        EXPECT_EQ(child->waitForExit(), 0) << stderrText();
        expectOrderlyRun("44100 2");
    }
}

TEST_F(VishostProcessTest, ClosingThePluginsWindowEndsTheHostInOrder) {
    auto child = start({"--plugin", fakePlugin("fake_recording.so"), "--demo"},
                       {{"FAKE_PLUGIN_CLOSE_AFTER", "5"}});
    EXPECT_EQ(child->waitForExit(), 0) << stderrText();
    expectOrderlyRun("44100 2");
    EXPECT_GE(frameLevels().size(), 5u);
}

TEST_F(VishostProcessTest, APluginThatBreaksTheContractGetsOneSentenceAndExitStatus1) {
    struct Case {
        const char* file;
        std::string sentence;
    };
    const Case cases[] = {
        {"not_a_library.so", "vishost: Cannot load the plug-in " + fakePlugin("not_a_library.so")},
        {"fake_no_export.so",
         " is not a visualization plug-in: it has no winampVisGetHeader export.\n"},
        {"fake_wrong_version.so", " has header version 0x100, but vishost needs 0x101.\n"},
        {"fake_no_module.so", " offers no module for index 0.\n"},
        {"missing.so", "cannot open shared object file: No such file or directory.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto child = start({"--plugin", fakePlugin(c.file), "--demo"});
        EXPECT_EQ(child->waitForExit(), 1);
        EXPECT_EQ(child->terminatingSignal(), 0);
        EXPECT_NE(stderrText().find(c.sentence), std::string::npos) << stderrText();
    }
}

TEST_F(VishostProcessTest, CommandLineMistakesAndQuestions) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string inStderr;
    };
    const Case cases[] = {
        {{"--bogus"}, 2, "vishost: unknown option --bogus.\nUsage: vishost"},
        {{"--plugin"}, 2, "Usage: vishost"},
        {{"--help"}, 0, ""},
        {{"--version"}, 0, ""},
        {{"--capture"}, 1, "vishost: Cannot capture from @DEFAULT_MONITOR@: Connection refused"},
        {{"--list-sources"},
         1,
         "vishost: Cannot list the sound sources: Connection refused (is a sound server "
         "running?).\n"},
        // Nothing playable ends at once, not in silence.
        {{"/nonexistent/a.wav"},
         1,
         "vishost: Cannot play /nonexistent/a.wav: No such file or directory.\n"},
        {{"/nonexistent/a.wav", "/"},
         1,
         "vishost: None of the 2 files can be played; cannot play /nonexistent/a.wav: No such "
         "file or directory.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(run(c.args), c.status);
        EXPECT_NE(stderrText().find(c.inStderr), std::string::npos) << stderrText();
    }
}

TEST_F(VishostProcessTest, AFileThatCannotBePlayedIsOneSentenceAndTheNextOnePlays) {
    const std::string tone = (dir.path() / "tone.wav").string();
    writeTestWav(tone, 44100, 2, 44100 * 30, [](long i) {
        return static_cast<float>(0.9 * std::sin(2.0 * std::numbers::pi * 20.0 * i / 1152.0));
    });
    const std::string missing = (dir.path() / "missing.wav").string();
    auto child = start({"--plugin", fakePlugin("fake_recording.so"), missing, tone});
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto levels = frameLevels();
            return std::any_of(levels.begin(), levels.end(), [](int l) { return l > 240; });
        },
        *child))
        << stderrText();
    child->signal(SIGTERM);
    EXPECT_EQ(child->waitForExit(), 0);
    const std::string err = stderrText();
    EXPECT_NE(err.find("vishost: Cannot play " + missing + ": No such file or directory.\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("vishost: No sound server to play to"), std::string::npos) << err;
}

TEST_F(VishostProcessTest, WithNothingToListenToTheDemoPlaysSilentlyAndItsKicksReachThePlugin) {
    auto child = start({"--plugin", fakePlugin("fake_recording.so")});
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto levels = frameLevels();
            return std::count_if(levels.begin(), levels.end(), [](int l) { return l > 200; }) > 0;
        },
        *child))
        << stderrText();
    child->signal(SIGTERM);
    EXPECT_EQ(child->waitForExit(), 0);
    EXPECT_NE(stderrText().find("vishost: No sound server to listen to; playing the built-in demo "
                                "silently.\n"),
              std::string::npos)
        << stderrText();
}

// The real plug-in, found beside vishost without being named, runs its panel on the demo
// and goes in order on SIGTERM.
TEST_F(VishostProcessTest, TheRealPluginBesideTheProgramRunsAndEndsInOrder) {
    auto child = start({"--demo"});
    ASSERT_TRUE(waitUntil(
        [&] { return stderrText().find("Running Beat-Detect-Vis") != std::string::npos; }, *child))
        << stderrText();
    // Let it render for a while; nothing is measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    child->signal(SIGTERM);
    EXPECT_EQ(child->waitForExit(), 0) << stderrText();
    EXPECT_EQ(child->terminatingSignal(), 0);
}

// Whatever the player thread is doing (opening a FIFO named as a track, playing a file
// whose every frame lasts a second), SIGTERM ends vishost in about a second. The FIFO
// stands before a playable file, so the list as a whole can be played.
TEST_F(VishostProcessTest, SigtermEndsTheHostInAboutASecondWhateverItsPlayerIsDoing) {
    const std::string fifo = (dir.path() / "fifo.wav").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string slow = (dir.path() / "one-hertz.wav").string();
    writeTestWav(slow, 1, 2, 600, [](long i) { return i % 2 ? 0.5f : -0.5f; });
    const std::vector<std::string> lists[] = {{fifo, slow}, {slow}};
    for (const auto& tracks : lists) {
        SCOPED_TRACE(tracks.front());
        fs::remove(logPath());
        std::vector<std::string> args{"--plugin", fakePlugin("fake_recording.so")};
        args.insert(args.end(), tracks.begin(), tracks.end());
        auto child = start(args);
        ASSERT_TRUE(waitUntil([&] { return frameLevels().size() >= 3; }, *child)) << stderrText();
        // Long enough for the player to be wherever the track takes it.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto signalled = std::chrono::steady_clock::now();
        child->signal(SIGTERM);
        EXPECT_EQ(child->waitForExit(10), 0) << stderrText();
        const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - signalled)
                                .count();
        EXPECT_LT(tookMs, 1500) << stderrText();
        expectOrderlyRun("44100 2");
    }
}

} // namespace
} // namespace zrv
