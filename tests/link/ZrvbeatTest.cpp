#include "ChildProcess.h"
#include "LinkNames.h"
#include "RegisterWindowMessage.h"
#include "RuntimeDir.h"
#include "TextFile.h"
#include "WindowEndpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <poll.h>
#include <string>
#include <vector>

namespace zrv {
namespace {

using test::RuntimeDir;

struct Finished {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs zrvbeat to its end with its output going to files in `runtime`; the child inherits
// XDG_RUNTIME_DIR, so it looks for the desk where the test's endpoint is.
class Zrvbeat {
public:
    Zrvbeat(const RuntimeDir& runtime, std::initializer_list<std::string> args)
        : outPath_(runtime.file("out")), errPath_(runtime.file("err")),
          child_(ZRVBEAT_PATH, args, {}, errPath_, outPath_) {
        EXPECT_TRUE(child_.started());
    }

    Finished wait() {
        return {child_.waitForExit().value_or(-1), test::readText(outPath_),
                test::readText(errPath_)};
    }

private:
    std::string outPath_;
    std::string errPath_;
    test::ChildProcess child_;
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
