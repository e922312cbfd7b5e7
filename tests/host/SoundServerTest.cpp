// vishost while its sound server comes and goes: the test runs a server of its own (its
// own runtime directory and socket, so restarting it disturbs no other test), kills it in
// the middle of capture or playback, starts it again, and watches the beats reach a desk
// hosted by the test and vishost's own words about it.
#include "ChildProcess.h"
#include "Desk.h"
#include "LinkNames.h"
#include "QtMessageLoop.h"
#include "QtTimerFactory.h"
#include "QtWindowEndpoint.h"
#include "RegisterWindowMessage.h"
#include "TestWav.h"
#include "TextFile.h"
#include "TraceOutput.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <thread>

namespace zrv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test::ChildProcess;
using test::readText;

constexpr int kRate = 44100;
constexpr const char* kSink = "zrv_restart";

// The kick of the end-to-end test: short enough for one beat per kick.
float kickTrack(long frame) {
    const double t = static_cast<double>(frame % (kRate / 2)) / kRate;
    if (t >= 0.15)
        return 0.0f;
    const double phase = 2.0 * std::numbers::pi * (50.0 * t + 3.0 * (1.0 - std::exp(-t / 0.03)));
    return static_cast<float>(0.9 * std::exp(-t / 0.02) * std::sin(phase));
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A headless PulseAudio server with one null sink, which can be stopped and started again
// on the same socket.
class PrivateSoundServer {
public:
    explicit PrivateSoundServer(const fs::path& dir)
        : dir_(dir), runtime_(dir / "pulse"), socket_(runtime_ / "native") {
        fs::create_directories(runtime_);
        fs::permissions(runtime_, fs::perms::owner_all);
    }

    std::string address() const { return "unix:" + socket_.string(); }
    std::map<std::string, std::string> clientEnvironment() const {
        return {{"PULSE_SERVER", address()}, {"PULSE_RUNTIME_PATH", runtime_.string()}};
    }

    bool start() {
        auto env = clientEnvironment();
        env["PULSE_STATE_PATH"] = (dir_ / "pulse-state").string();
        // Off the session bus: servers of parallel tests would fight over its name there.
        env["DBUS_SESSION_BUS_ADDRESS"] = "";
        server_ = std::make_unique<ChildProcess>(
            "/usr/bin/pulseaudio",
            std::vector<std::string>{
                "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--system=false",
                "--use-pid-file=false", "--log-target=stderr", "--log-level=error", "-L",
                "module-native-protocol-unix auth-anonymous=1 socket=" + socket_.string(), "-L",
                std::string("module-null-sink sink_name=") + kSink, "-L", "module-always-sink"},
            env, (dir_ / ("pulse-" + std::to_string(++starts_) + ".log")).string());
        const auto answers = [this] { return pactl({"set-default-sink", kSink}) == 0; };
        return test::waitUntil(answers, std::chrono::seconds(15), std::chrono::milliseconds(100));
    }
    void stop() {
        if (!server_)
            return;
        server_->signal(SIGTERM);
        server_->waitForExit(10);
        server_.reset();
    }
    void signal(int sig) const { server_->signal(sig); }

    std::optional<int> pactl(const std::vector<std::string>& args,
                             const std::string& out = "/dev/null") const {
        ChildProcess tool("/usr/bin/pactl", args, clientEnvironment(),
                          (dir_ / "pactl.err").string(), out);
        return tool.waitForExit(10);
    }
    // How many streams play into the server now.
    std::size_t playingStreams() const {
        const fs::path out = dir_ / "sink-inputs.txt";
        if (pactl({"list", "short", "sink-inputs"}, out.string()) != 0)
            return 0;
        return static_cast<std::size_t>(count(readText(out), "\n"));
    }

private:
    fs::path dir_;
    fs::path runtime_;
    fs::path socket_;
    int starts_ = 0;
    std::unique_ptr<ChildProcess> server_;
};

// A desk in audio mode 3, hosted on this thread, tracing its port: one line per beat.
struct SoundServerTest : ::testing::Test {
    void SetUp() override {
        if (!fs::exists("/usr/bin/pulseaudio") || !fs::exists("/usr/bin/pactl"))
            GTEST_SKIP() << "needs pulseaudio and pactl";
        // Short: the beat link's socket path must fit a socket address.
        dir = fs::temp_directory_path() / ("zrv-sound-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms::owner_all);
        // The beat link lives here, so no other desk under test takes the beats.
        ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        server = std::make_unique<PrivateSoundServer>(dir);
        ASSERT_TRUE(server->start()) << readText(dir / "pulse-1.log");
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override {
        desk.reset();
        endpoint.reset();
        port.reset();
        if (server)
            server->stop();
        app.reset();
        if (!dir.empty() && !HasFailure())
            fs::remove_all(dir);
    }

    void startDesk() {
        port = std::make_unique<TraceOutput>(
            tracePath(), [this](const std::string& s) { reports.push_back(s); });
        desk = std::make_unique<Desk>(*port, timers, loop, RegisterWindowMessage(kBeatMessageName));
        endpoint = std::make_unique<QtWindowEndpoint>(
            kControllerWindowTitle, [this](const std::string& s) { reports.push_back(s); },
            [this](std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) {
                desk->DefaultHandler(message, wParam, lParam);
            });
        ASSERT_TRUE(reports.empty()) << reports.front();
        for (int i = 0; i < 3; ++i)
            desk->Button28Click();
        ASSERT_EQ(desk->state().audioMode, AudioMode::StepChase);
    }
    std::string tracePath() const { return (dir / "trace.txt").string(); }
    std::size_t steps() const { return count(readText(tracePath()), "\n"); }
    std::string vishostSaid() const { return readText(dir / "vishost.err"); }

    std::unique_ptr<ChildProcess> startVishost(const std::vector<std::string>& args) {
        auto env = server->clientEnvironment();
        env["QT_QPA_PLATFORM"] = "offscreen";
        std::vector<std::string> all{"--plugin", VIS_KETRA_PATH};
        all.insert(all.end(), args.begin(), args.end());
        return std::make_unique<ChildProcess>(VISHOST_PATH, all, env,
                                              (dir / "vishost.err").string());
    }
    std::unique_ptr<ChildProcess> startPlayer(const std::string& wav) {
        return std::make_unique<ChildProcess>(
            "/usr/bin/paplay", std::vector<std::string>{std::string("--device=") + kSink, wav},
            server->clientEnvironment(), (dir / "paplay.err").string());
    }
    std::string kicks(int seconds) {
        const std::string wav = (dir / "kicks.wav").string();
        writeTestWav(wav, kRate, 2, static_cast<long>(kRate) * seconds, kickTrack);
        return wav;
    }

    // Runs the desk's event loop until done() holds or the time is up.
    bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            QEventLoop slice;
            QTimer::singleShot(100, &slice, &QEventLoop::quit);
            slice.exec();
        }
        return true;
    }
    void runFor(std::chrono::milliseconds time) {
        QEventLoop slice;
        QTimer::singleShot(static_cast<int>(time.count()), &slice, &QEventLoop::quit);
        slice.exec();
    }

    int argc = 1;
    char name[16] = "sound_server";
    char* argv[2] = {name, nullptr};
    fs::path dir;
    std::unique_ptr<PrivateSoundServer> server;
    std::unique_ptr<QCoreApplication> app;
    std::vector<std::string> reports;
    std::unique_ptr<TraceOutput> port;
    QtTimerFactory timers;
    QtMessageLoop loop;
    std::unique_ptr<Desk> desk;
    std::unique_ptr<QtWindowEndpoint> endpoint;
};

TEST_F(SoundServerTest, CaptureGoesOnByItselfAfterTheServerRestartsOrTheSourceComesBack) {
    struct Case {
        const char* what;
        std::function<bool()> takeAway;
        std::function<bool()> bringBack;
    };
    const std::string loadSink = std::string("sink_name=") + kSink;
    const Case cases[] = {
        {"server restart",
         [&] {
             server->stop();
             return true;
         },
         [&] { return server->start(); }},
        {"monitor source removed",
         [&] {
             return server->pactl({"unload-module", "module-null-sink"}) == 0;
         },
         [&] {
             return server->pactl({"load-module", "module-null-sink", loadSink}) == 0 &&
                    server->pactl({"set-default-sink", kSink}) == 0;
         }},
    };
    startDesk();
    const std::string wav = kicks(30);
    auto vishost = startVishost({"--capture", std::string(kSink) + ".monitor"});
    auto player = startPlayer(wav);
    std::size_t before = steps();
    ASSERT_TRUE(runUntil([&] { return steps() >= before + 4; }, std::chrono::seconds(20)))
        << vishostSaid();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.takeAway());
        player.reset();
        runFor(std::chrono::milliseconds(1500));
        ASSERT_TRUE(c.bringBack());
        player = startPlayer(wav);
        before = steps();
        EXPECT_TRUE(runUntil([&] { return steps() >= before + 4; }, std::chrono::seconds(20)))
            << vishostSaid();
    }

    vishost->signal(SIGTERM);
    EXPECT_EQ(vishost->waitForExit(), 0);
    const std::string said = vishostSaid();
    // Once per time it went away, and once per time it came back.
    EXPECT_EQ(count(said, "Lost the sound source zrv_restart.monitor"), std::size(cases)) << said;
    EXPECT_EQ(count(said, "Listening to zrv_restart.monitor again."), std::size(cases)) << said;
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(SoundServerTest, PlaybackGoesOnSilentlyWhileTheServerIsAwayAndReturnsToIt) {
    startDesk();
    auto vishost = startVishost({kicks(60)});
    std::size_t before = steps();
    ASSERT_TRUE(runUntil([&] { return steps() >= before + 4 && server->playingStreams() == 1; },
                         std::chrono::seconds(20)))
        << steps() - before << " steps, " << server->playingStreams() << " streams; "
        << vishostSaid();

    server->stop();
    // The lights keep following the music while it plays silently.
    before = steps();
    EXPECT_TRUE(runUntil([&] { return steps() >= before + 3; }, std::chrono::seconds(10)))
        << vishostSaid();
    ASSERT_TRUE(server->start());
    EXPECT_TRUE(runUntil([&] { return server->playingStreams() == 1; }, std::chrono::seconds(15)))
        << vishostSaid();
    before = steps();
    EXPECT_TRUE(runUntil([&] { return steps() >= before + 4; }, std::chrono::seconds(20)))
        << vishostSaid();

    vishost->signal(SIGTERM);
    EXPECT_EQ(vishost->waitForExit(), 0);
    const std::string said = vishostSaid();
    EXPECT_EQ(count(said, "Lost the sound server"), 1u) << said;
    EXPECT_EQ(count(said, "The sound server is back; playing to it again."), 1u) << said;
    EXPECT_EQ(count(said, "No sound server"), 0u) << said;
}

// A server that takes the connection but answers nothing (stopped) must not hold the start:
// the capture says so once and listens as soon as the server answers.
TEST_F(SoundServerTest, CaptureStartedWhileTheServerIsStoppedListensOnceItAnswers) {
    startDesk();
    server->signal(SIGSTOP);
    struct Resume {
        PrivateSoundServer& server;
        ~Resume() { server.signal(SIGCONT); }
    } resume{*server};
    const std::string monitor = std::string(kSink) + ".monitor";
    auto vishost = startVishost({"--capture", monitor});
    const std::string noAnswer = "vishost: The sound server does not answer; listening to " +
                                 monitor + " as soon as it does.";
    ASSERT_TRUE(runUntil([&] { return vishostSaid().find(noAnswer) != std::string::npos; },
                         std::chrono::seconds(10)))
        << vishostSaid();
    EXPECT_TRUE(vishost->running()) << vishostSaid();

    server->signal(SIGCONT);
    auto player = startPlayer(kicks(30));
    const std::size_t before = steps();
    EXPECT_TRUE(runUntil([&] { return steps() >= before + 4; }, std::chrono::seconds(20)))
        << vishostSaid();
    vishost->signal(SIGTERM);
    EXPECT_EQ(vishost->waitForExit(), 0);
    const std::string said = vishostSaid();
    EXPECT_EQ(count(said, noAnswer), 1u) << said;
    EXPECT_EQ(count(said, "Listening to " + monitor + " again."), 1u) << said;
}

// A server that is stopped (not gone) takes no samples and answers nothing: vishost
// must not wait on it when it is told to end.
TEST_F(SoundServerTest, SigtermEndsTheHostInAboutASecondWhileTheServerIsStopped) {
    auto vishost = startVishost({kicks(60)});
    ASSERT_TRUE(runUntil([&] { return server->playingStreams() == 1; }, std::chrono::seconds(20)))
        << vishostSaid();
    server->signal(SIGSTOP);
    runFor(std::chrono::milliseconds(300));
    const auto signalled = Clock::now();
    vishost->signal(SIGTERM);
    const auto status = vishost->waitForExit(10);
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled).count();
    server->signal(SIGCONT);
    EXPECT_EQ(status, 0) << vishostSaid();
    EXPECT_LT(tookMs, 1500) << vishostSaid();
}

} // namespace
} // namespace zrv
