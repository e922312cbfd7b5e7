#include "PartyRun.h"

#include <TempDir.h>
#include <TextFile.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zrv {
namespace {

using namespace std::chrono_literals;

// Stand-ins for the desk and the source: shell scripts that note their pid and how they
// ended, so a test sees which one ended the other.
class PartyRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        sigemptyset(&stops_);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&stops_, signal);
        sigset_t blocked = stops_;
        sigaddset(&blocked, SIGCHLD);
        pthread_sigmask(SIG_BLOCK, &blocked, &original_);
    }
    void TearDown() override {
        // A stop signal a test raised must not reach the test program once unblocked.
        sigset_t pending;
        sigpending(&pending);
        timespec none{0, 0};
        while (sigtimedwait(&stops_, nullptr, &none) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &original_, nullptr);
    }

    // body runs once the pid is noted and SIGTERM is trapped (noted as "ready"); on SIGTERM
    // the script notes "end" and exits 0, unless ignoreTerm.
    std::string script(const std::string& name, const std::string& body, bool ignoreTerm = false) {
        const std::string path = dir_.file(name);
        std::ofstream out(path);
        out << "#!/bin/sh\n"
            << "echo $$ > " << dir_.file(name + ".pid") << "\n"
            << (ignoreTerm ? "trap '' TERM\n"
                           : "trap 'echo term > " + dir_.file(name + ".end") + "; exit 0' TERM\n")
            << "touch " << dir_.file(name + ".ready") << "\n"
            << body << "\n";
        out.close();
        ::chmod(path.c_str(), 0700);
        return path;
    }
    static std::string forever() { return "while :; do sleep 0.02; done"; }

    bool noted(const std::string& name, const std::string& what) const {
        return std::filesystem::exists(dir_.file(name + "." + what));
    }
    bool gone(const std::string& name) const {
        const std::string pid = test::readText(dir_.file(name + ".pid"));
        return !pid.empty() && ::kill(std::stoi(pid), 0) != 0 && errno == ESRCH;
    }

    // By default the desk is ready once its script traps SIGTERM, so an early end is seen.
    int run(PartyRun::Programs programs, std::function<bool()> ready = {},
            PartyRun::Waits waits = {500ms, 2000ms, 10ms}) {
        if (!ready)
            ready = [this] { return noted("desk", "ready"); };
        PartyRun party(
            std::move(programs), std::move(ready),
            [this](const std::string& s) { reports_.push_back(s); }, waits);
        return party.run(stops_, original_);
    }

    test::TempDir dir_;
    sigset_t stops_{};
    sigset_t original_{};
    std::vector<std::string> reports_;
};

TEST_F(PartyRunTest, WhicheverEndsFirstEndsTheOtherAndGivesItsStatus) {
    struct Case {
        const char* what;
        std::string deskBody;
        std::string sourceBody;
        int status;
        const char* endedByUs; // the one that got SIGTERM
    };
    const std::vector<Case> cases = {
        {"the desk's window closed", "sleep 0.2; exit 0", forever(), 0, "source"},
        {"nothing for the source to play", forever(), "exit 1", 1, "desk"},
        {"the source's files played", forever(), "sleep 0.2; exit 0", 0, "desk"},
        {"the desk crashed", "sleep 0.2; kill -SEGV $$", forever(), 128 + SIGSEGV, "source"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"desk", "source"})
            for (const char* what : {".pid", ".ready", ".end"})
                std::filesystem::remove(dir_.file(std::string(name) + what));
        const int status = run({{script("desk", c.deskBody)}, {script("source", c.sourceBody)}});
        EXPECT_EQ(status, c.status);
        EXPECT_TRUE(noted(c.endedByUs, "end"));
        EXPECT_TRUE(gone("desk"));
        EXPECT_TRUE(gone("source"));
    }
}

TEST_F(PartyRunTest, TheSourceStartsOnceTheDeskCanTakeBeatsOrAfterTheWait) {
    const std::string flag = dir_.file("ready");
    // The desk makes its endpoint after a moment; the source notes whether it was there.
    const std::string desk = script("desk", "sleep 0.1; touch " + flag + "; " + forever());
    const std::string source =
        script("source", "test -e " + flag + " && touch " + dir_.file("source.saw") + "; exit 0");
    EXPECT_EQ(run({{desk}, {source}}, [&] { return std::filesystem::exists(flag); }), 0);
    EXPECT_TRUE(noted("source", "saw"));

    // A desk that never opens its endpoint still gets its source, after the wait.
    std::filesystem::remove(flag);
    std::filesystem::remove(dir_.file("source.saw"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(
        run({{script("desk", forever())}, {source}}, [] { return false; }, {200ms, 2000ms, 10ms}),
        0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_TRUE(noted("source", "pid"));
}

TEST_F(PartyRunTest, ADeskThatEndsBeforeItIsReadyStartsNoSource) {
    const int status =
        run({{script("desk", "exit 4")}, {script("source", forever())}}, [] { return false; });
    EXPECT_EQ(status, 4);
    EXPECT_FALSE(noted("source", "pid"));
}

TEST_F(PartyRunTest, AProgramThatCannotStartIsSaidAndLeavesNothingRunning) {
    const std::string missing = dir_.file("no-such-program");
    EXPECT_EQ(run({{missing}, {script("source", forever())}}), 1);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], "could not start " + missing + ": No such file or directory.");
    EXPECT_FALSE(noted("source", "pid"));

    reports_.clear();
    EXPECT_EQ(run({{script("desk", forever())}, {missing}}), 1);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_TRUE(noted("desk", "end"));
    EXPECT_TRUE(gone("desk"));
}

TEST_F(PartyRunTest, AProgramThatIgnoresTheRequestIsKilledAfterTheGrace) {
    const auto start = std::chrono::steady_clock::now();
    const int status =
        run({{script("desk", "sleep 0.2; exit 0")}, {script("source", forever(), true)}},
            [] { return true; }, {500ms, 200ms, 10ms});
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(gone("source"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(PartyRunTest, AStopSignalEndsBoth) {
    const std::string desk = script("desk", forever());
    const std::string source = script("source", forever());
    // Raised while blocked, so it waits for the run to take it.
    std::thread stopper([this] {
        for (int i = 0; i < 500 && !(noted("desk", "ready") && noted("source", "ready")); ++i)
            std::this_thread::sleep_for(10ms);
        ::kill(::getpid(), SIGTERM);
    });
    EXPECT_EQ(run({{desk}, {source}}), 0);
    stopper.join();
    EXPECT_TRUE(noted("desk", "end"));
    EXPECT_TRUE(noted("source", "end"));
}

// Killed outright, the launcher cannot end them itself; the kernel tells them.
TEST_F(PartyRunTest, ALauncherKilledOutrightStillEndsBoth) {
    const std::string desk = script("desk", forever());
    const std::string source = script("source", forever());
    const pid_t launcher = ::fork();
    ASSERT_GE(launcher, 0);
    if (launcher == 0) {
        PartyRun party(
            {{desk}, {source}}, [] { return true; }, [](const std::string&) {});
        ::_exit(party.run(stops_, original_));
    }
    const auto started = [&] { return noted("desk", "ready") && noted("source", "ready"); };
    for (int i = 0; i < 500 && !started(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(started());
    ::kill(launcher, SIGKILL);
    ::waitpid(launcher, nullptr, 0);
    const auto ended = [&] { return noted("desk", "end") && noted("source", "end"); };
    for (int i = 0; i < 500 && !ended(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(ended());
}

} // namespace
} // namespace zrv
