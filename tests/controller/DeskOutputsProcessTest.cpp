#include "ChildProcess.h"
#include "OladProcess.h"
#include "UniverseWatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace zrv {
namespace {

using namespace std::chrono_literals;
using test::OladProcess;
using test::UniverseWatcher;

class WorkDir {
public:
    WorkDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zrv-outs-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~WorkDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::vector<std::string> linesOf(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool waitForLines(const std::string& path, std::size_t n) {
    for (int i = 0; i < 500; ++i) {
        if (linesOf(path).size() >= n) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

TEST(DeskOutputsProcess, BadOlaValuesAreOneSentenceAndExitStatus2) {
    WorkDir dir;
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
    WorkDir dir;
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

} // namespace
} // namespace zrv
