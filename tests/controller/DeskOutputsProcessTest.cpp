#include "ChildProcess.h"
#include "OladProcess.h"
#include "TempDir.h"
#include "TextFile.h"
#include "UniverseWatcher.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace zrv {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::linesOf;
using test::OladProcess;
using test::TempDir;
using test::UniverseWatcher;

bool waitForLines(const std::string& path, std::size_t n) {
    return test::waitUntil([&] { return linesOf(path).size() >= n; }, 10s);
}

TEST(DeskOutputsProcess, BadOlaValuesAreOneSentenceAndExitStatus2) {
    TempDir dir;
    for (const std::string value : {"ola:0", "ola:1:510", "ola:x"}) {
        const std::string err = dir.file("err");
        ChildProcess desk(ZRVDESK, {"--output", "none", "--output", value},
                          {{"QT_QPA_PLATFORM", "offscreen"}}, err);
        EXPECT_EQ(desk.waitForExit(30), 2) << value;
        // The sentence, then the usage as for every mistake on the command line.
        const auto said = linesOf(err);
        ASSERT_FALSE(said.empty()) << value;
        EXPECT_EQ(said.front().rfind("zrvdesk: Bad output \"" + value + "\": ", 0), 0u)
            << said.front();
        EXPECT_EQ(said.front().find(". "), std::string::npos) << said.front();
        EXPECT_EQ(said.front().back(), '.') << said.front();
    }
}

// The window's close by signal darkens the trace and the universe alike, and the dark frame
// reaches olad although the program ends right after it.
TEST(DeskOutputsProcess, EverySignalDarkensEveryOutput) {
    OladProcess olad;
    ASSERT_TRUE(olad.start()) << olad.log();
    TempDir dir;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        UniverseWatcher watcher(olad.rpcPort(), 1);
        ASSERT_TRUE(watcher.ready());
        const std::string trace = dir.file("trace" + std::to_string(signal));
        const std::string err = dir.file("err");
        ChildProcess desk(ZRVDESK, {"--output", "trace:" + trace, "--output", "ola:1"},
                          {{"QT_QPA_PLATFORM", "offscreen"},
                           {"ZRV_OLA_RPC_PORT", std::to_string(olad.rpcPort())}},
                          err);
        ASSERT_TRUE(waitForLines(trace, 1));
        ASSERT_TRUE(watcher.waitUntil([](const auto& frames) { return frames.size() >= 1; }));
        desk.signal(signal);
        ASSERT_EQ(desk.waitForExit(30), 0);

        EXPECT_TRUE(watcher.waitUntil([](const auto& frames) { return frames.size() >= 2; }));
        const auto frames = watcher.frames();
        ASSERT_FALSE(frames.empty());
        EXPECT_TRUE(frames.back().dark());
        const auto traced = linesOf(trace);
        ASSERT_EQ(traced.size(), 2u);
        EXPECT_EQ(traced.back().substr(traced.back().find(' ') + 1), "888 0");
        EXPECT_EQ(frames.size(), traced.size());
        for (const std::string& line : linesOf(err)) {
            EXPECT_EQ(line.find("olad"), std::string::npos) << line;
        }
    }
}

// The patch reaches olad from the real program: its held slot while the desk runs, and zero
// everywhere once it has closed.
TEST(DeskOutputsProcess, APatchHoldsItsSlotsWhileTheDeskRunsAndTheCloseZeroesThem) {
    OladProcess olad;
    ASSERT_TRUE(olad.start()) << olad.log();
    UniverseWatcher watcher(olad.rpcPort(), 1);
    ASSERT_TRUE(watcher.ready());
    TempDir dir;
    const std::string patch = dir.file("rig.patch");
    std::ofstream(patch) << "fixture 1 dimmer-rgb 1:1 red\nfixed 1:40 200\n";
    const std::string err = dir.file("err");
    ChildProcess desk(
        ZRVDESK, {"--output", "ola", "--patch", patch},
        {{"QT_QPA_PLATFORM", "offscreen"}, {"ZRV_OLA_RPC_PORT", std::to_string(olad.rpcPort())}},
        err);
    ASSERT_TRUE(watcher.waitUntil([](const auto& frames) { return !frames.empty(); }));
    std::vector<std::uint8_t> held(512, 0);
    held[39] = 200;
    EXPECT_EQ(watcher.frames().front().slots, held);
    desk.signal(SIGTERM);
    ASSERT_EQ(desk.waitForExit(30), 0);
    ASSERT_TRUE(watcher.waitUntil([](const auto& frames) { return frames.back().dark(); }));
    for (const std::string& line : linesOf(err)) {
        EXPECT_EQ(line.find("olad"), std::string::npos) << line;
        EXPECT_EQ(line.find("patch"), std::string::npos) << line;
    }
}

// What the desk cannot use stops it before any window: a mistake in the command line is one
// sentence and the usage (exit 2), a patch that cannot be read or has a mistake one sentence
// alone (exit 2), an output that cannot be had one sentence alone (exit 1).
TEST(DeskOutputsProcess, RefusesWhatItCannotUseWithOneSentence) {
    TempDir dir;
    const std::string bad = dir.file("bad.patch");
    std::ofstream(bad) << "# two lamps\nfixture 1 dimmer 1:1\nfixture 2 dimer 1:2\n";
    const std::string good = dir.file("good.patch");
    std::ofstream(good) << "fixture 1 dimmer 1:1\n";
    const std::string missing = dir.file("missing.patch");
    struct Case {
        std::vector<std::string> args;
        std::string rpcPort;
        int status;
        std::string says;
        bool withUsage;
    };
    const std::vector<Case> cases = {
        {{"--output", "ola", "--patch", missing}, "", 2, "Cannot read the patch " + missing, false},
        {{"--output", "ola", "--patch", bad}, "", 2, "Bad patch " + bad + ", line 3: ", false},
        {{"--output", "none", "--patch", good},
         "",
         2,
         "A patch file drives DMX through olad",
         true},
        {{"--output", "ola:2", "--patch", good}, "", 2, "Bad output \"ola:2\": ", true},
        {{"--output", "trace:/nonexistent/x"},
         "",
         1,
         "Cannot write the port trace /nonexistent/x",
         false},
        {{"--output", "none"}, "9x", 1, "ZRV_OLA_RPC_PORT is \"9x\"", false},
    };
    for (const Case& c : cases) {
        const std::string shown = ::testing::PrintToString(c.args);
        const std::string err = dir.file("err");
        std::map<std::string, std::string> environment = {{"QT_QPA_PLATFORM", "offscreen"}};
        if (!c.rpcPort.empty()) {
            environment["ZRV_OLA_RPC_PORT"] = c.rpcPort;
        }
        ChildProcess desk(ZRVDESK, c.args, environment, err);
        EXPECT_EQ(desk.waitForExit(30), c.status) << shown;
        const auto said = linesOf(err);
        ASSERT_FALSE(said.empty()) << shown;
        EXPECT_EQ(said.front().rfind("zrvdesk: " + c.says, 0), 0u) << said.front();
        EXPECT_EQ(said.front().find(". "), std::string::npos) << said.front();
        EXPECT_EQ(said.front().back(), '.') << said.front();
        if (c.withUsage) {
            ASSERT_GT(said.size(), 1u) << shown;
            EXPECT_EQ(said[1].rfind("Usage: zrvdesk ", 0), 0u) << said[1];
        } else {
            EXPECT_EQ(said.size(), 1u) << shown;
        }
    }
}

} // namespace
} // namespace zrv
