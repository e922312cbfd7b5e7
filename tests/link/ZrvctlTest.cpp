#include "ChildProcess.h"
#include "ControlMessage.h"
#include "LinkNames.h"
#include "RuntimeDir.h"
#include "TextFile.h"
#include "WindowEndpoint.h"

#include <MonotonicTime.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <poll.h>
#include <string>
#include <vector>

namespace zrv {
namespace {

using test::RuntimeDir;

struct Finished {
    int exitCode = -1;
    std::string err;
};

Finished zrvctl(const RuntimeDir& runtime, std::initializer_list<std::string> args) {
    const std::string err = runtime.file("err");
    test::ChildProcess child(ZRVCTL_PATH, args, {}, err, runtime.file("out"));
    EXPECT_TRUE(child.started());
    return {child.waitForExit().value_or(-1), test::readText(err)};
}

TEST(Zrvctl, MistakesAreOneSentenceAndExitTwo) {
    RuntimeDir runtime;
    const struct {
        std::initializer_list<std::string> args;
        const char* says;
    } cases[] = {
        {{}, "empty command"},
        {{"jump"}, "no command"},
        {{"press", "Button26"}, "no button"},
        {{"program", "41"}, "0 to 40"},
        {{"program", "7", "--in", "5"}, "--in goes with beat"},
        {{"beat", "--in", "1001"}, "0 to 1000"},
        {{"beat", "--in", "x"}, "0 to 1000"},
    };
    for (const auto& c : cases) {
        const Finished run = zrvctl(runtime, c.args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Usage: zrvctl"), std::string::npos) << run.err;
    }
}

TEST(Zrvctl, WithoutADeskSaysSoAndExitsOne) {
    RuntimeDir runtime;
    const Finished run = zrvctl(runtime, {"press", "blackout"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("no " + std::string(kControllerWindowTitle)), std::string::npos)
        << run.err;
}

TEST(Zrvctl, SendsTheCommandInTheDesksTextFormAndTimedBeatsWithTheirMoment) {
    RuntimeDir runtime;
    WindowEndpoint desk(kControllerWindowTitle, [](const std::string&) {});
    ASSERT_TRUE(desk.receiving());
    const MonoTime before = monotonicNow();
    for (const auto& args : {std::initializer_list<std::string>{"press", "BLACKOUT"},
                             std::initializer_list<std::string>{"program", "7"},
                             std::initializer_list<std::string>{"beat", "--in", "250"}})
        EXPECT_EQ(zrvctl(runtime, args).exitCode, 0);
    const MonoTime after = monotonicNow();

    std::vector<ControlMessage> got;
    while (got.size() < 3) {
        pollfd ready{desk.fd(), POLLIN, 0};
        if (::poll(&ready, 1, 5000) <= 0)
            break; // a safety net against a hang, not a timing check
        desk.readPending([](const WindowMessage&) { ADD_FAILURE() << "a window message"; },
                         [&](const ControlMessage& c) { got.push_back(c); });
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], ControlMessage::command("press Button24"));
    EXPECT_EQ(got[1], ControlMessage::command("program 7"));
    EXPECT_EQ(got[2].kind, ControlMessage::Kind::TimedBeat);
    const MonoTime due{Micros(got[2].dueUs)};
    EXPECT_GE(due, before + Millis{250});
    EXPECT_LE(due, after + Millis{250});
}

} // namespace
} // namespace zrv
