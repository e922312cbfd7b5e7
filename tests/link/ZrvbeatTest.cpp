#include "LinkNames.h"
#include "RegisterWindowMessage.h"
#include "RuntimeDir.h"
#include "WindowEndpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <initializer_list>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace zrv {
namespace {

struct Finished {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts zrvbeat with its output going to files in `runtime`; the child inherits
// XDG_RUNTIME_DIR, so it looks for the desk where the test's endpoint is.
class Zrvbeat {
public:
    Zrvbeat(const RuntimeDir& runtime, std::initializer_list<std::string> args)
        : outPath_(runtime.file("out")), errPath_(runtime.file("err")) {
        std::vector<std::string> words{ZRVBEAT_PATH};
        words.insert(words.end(), args);
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_EQ(posix_spawn(&pid_, ZRVBEAT_PATH, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    Finished wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(outPath_),
                readFile(errPath_)};
    }

private:
    std::string outPath_;
    std::string errPath_;
    pid_t pid_ = -1;
};

std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Zrvbeat, BadOptionsShowUsageAndExitTwo) {
    RuntimeDir runtime;
    const std::initializer_list<std::string> cases[] = {
        {"--bogus"},
        {"--count"},
        {"--count", "x"},
        {"--count", "-1"},
        {"--count=1x"},
        {"--interval", "1.5"},
        {"--interval="},
        {"extra"},
        {"--count", "99999999999"},
        {"--interval", "3600001"},
    };
    for (const auto& args : cases) {
        const Finished run = Zrvbeat(runtime, args).wait();
        EXPECT_EQ(run.exitCode, 2) << *args.begin();
        EXPECT_NE(run.err.find("Usage: zrvbeat"), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

TEST(Zrvbeat, HelpAndVersionExitZero) {
    RuntimeDir runtime;
    for (const char* option : {"--help", "-h"}) {
        const Finished help = Zrvbeat(runtime, {option}).wait();
        EXPECT_EQ(help.exitCode, 0) << option;
        EXPECT_NE(help.out.find("Usage: zrvbeat"), std::string::npos) << option;
    }
    const Finished version = Zrvbeat(runtime, {"--version"}).wait();
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("zrvbeat ", 0), 0u) << version.out;
    EXPECT_EQ(lineCount(version.out), 1u);
}

TEST(Zrvbeat, WithoutADeskSaysSoOnOneLineAndExitsOne) {
    RuntimeDir runtime;
    for (const auto& args : {std::initializer_list<std::string>{},
                             std::initializer_list<std::string>{"--count", "0"}}) {
        const Finished run = Zrvbeat(runtime, args).wait();
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        EXPECT_NE(run.err.find(kControllerWindowTitle), std::string::npos) << run.err;
    }
}

TEST(Zrvbeat, DeliversEveryBeatOfABurstToTheDesk) {
    RuntimeDir runtime;
    std::vector<std::string> reports;
    WindowEndpoint desk(kControllerWindowTitle,
                        [&](const std::string& line) { reports.push_back(line); });
    ASSERT_TRUE(desk.receiving());

    constexpr std::size_t kBeats = 300;
    Zrvbeat zrvbeat(runtime, {"--count", std::to_string(kBeats), "--print-time"});
    std::vector<WindowMessage> got;
    while (got.size() < kBeats) {
        pollfd ready{desk.fd(), POLLIN, 0};
        if (::poll(&ready, 1, 5000) <= 0) {
            break; // a safety net against a hang, not a timing check
        }
        desk.readPending([&](const WindowMessage& m) { got.push_back(m); });
    }
    const Finished run = zrvbeat.wait();

    EXPECT_EQ(run.exitCode, 0) << run.err;
    const WindowMessage beat{RegisterWindowMessage(kBeatMessageName), 1, 1};
    EXPECT_EQ(got, std::vector<WindowMessage>(kBeats, beat));

    std::istringstream times(run.out);
    long long previous = 0;
    long long stamp = 0;
    std::size_t stamps = 0;
    while (times >> stamp) {
        EXPECT_GE(stamp, previous);
        previous = stamp;
        ++stamps;
    }
    EXPECT_EQ(stamps, kBeats);
}

TEST(Zrvbeat, SpacedBeatsAllArrive) {
    RuntimeDir runtime;
    WindowEndpoint desk(kControllerWindowTitle, [](const std::string&) {});
    const Finished run = Zrvbeat(runtime, {"--count=3", "--interval=2"}).wait();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.empty());
    std::size_t got = 0;
    desk.readPending([&](const WindowMessage&) { ++got; });
    EXPECT_EQ(got, 3u);
}

} // namespace
} // namespace zrv
