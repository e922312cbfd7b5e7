// The whole road of a beat: a kick track heard by vishost through a real sound server
// (played by vishost itself, or by another program while vishost listens to the output),
// the real plug-in detecting the kicks, the beat link, and a desk in audio mode 3 whose
// chase steps once per beat, seen in its trace output. Run by the test runner, which
// provides the headless sound server and the session bus.
#include "ChildProcess.h"
#include "Desk.h"
#include "LinkNames.h"
#include "QtMessageLoop.h"
#include "QtTimerFactory.h"
#include "QtWindowEndpoint.h"
#include "RegisterWindowMessage.h"
#include "RuntimeDir.h"
#include "TestWav.h"
#include "TextFile.h"
#include "TraceOutput.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>

namespace zrv {
namespace {

using test::ChildProcess;

constexpr int kRate = 44100;
constexpr int kBeatFrames = kRate / 2; // 120 BPM
constexpr int kSeconds = 10;

// A short kick: its pitch falls from 150 to 50 Hz and it is gone well within the
// detector's 100 ms dead time.
float kickTrack(long frame) {
    const double t = static_cast<double>(frame % kBeatFrames) / kRate;
    if (t >= 0.15)
        return 0.0f;
    const double phase = 2.0 * std::numbers::pi * (50.0 * t + 3.0 * (1.0 - std::exp(-t / 0.03)));
    return static_cast<float>(0.9 * std::exp(-t / 0.02) * std::sin(phase));
}

// A null sink loaded for one test and unloaded after it.
class PrivateSink {
public:
    explicit PrivateSink(std::string name) : name_(std::move(name)) {
        const std::string command = "pactl load-module module-null-sink sink_name=" + name_;
        FILE* pactl = ::popen(command.c_str(), "r");
        if (pactl) {
            if (std::fscanf(pactl, "%d", &module_) != 1)
                module_ = -1;
            ::pclose(pactl);
        }
        EXPECT_GE(module_, 0) << "pactl could not load a null sink";
    }
    ~PrivateSink() {
        if (module_ >= 0) {
            EXPECT_EQ(std::system(("pactl unload-module " + std::to_string(module_)).c_str()), 0);
        }
    }
    PrivateSink(const PrivateSink&) = delete;
    PrivateSink& operator=(const PrivateSink&) = delete;

    const std::string& name() const { return name_; }

private:
    std::string name_;
    int module_ = -1;
};

std::vector<std::int64_t> traceTimesUs(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::int64_t> times;
    std::int64_t us = 0;
    int port = 0;
    int value = 0;
    while (in >> us >> port >> value)
        times.push_back(us);
    return times;
}

enum class Road { VishostPlaysTheFile, VishostListensToAnotherPlayer };

class EndToEndTest : public testing::TestWithParam<Road> {};

TEST_P(EndToEndTest, KicksStepTheDesksChaseOncePerBeat) {
    if (!std::getenv("PULSE_SERVER"))
        GTEST_SKIP() << "needs the headless sound server of scripts/with-test-services.sh";

    // A runtime directory of our own, so no other desk under test takes the beat link.
    const test::RuntimeDir dir;
    const std::string wav = dir.file("kicks.wav");
    const std::string trace = dir.file("trace.txt");
    writeTestWav(wav, kRate, 2, static_cast<long>(kRate) * kSeconds, kickTrack);

    int argc = 1;
    char name[] = "end_to_end";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    std::vector<std::string> reports;
    const auto report = [&](const std::string& sentence) { reports.push_back(sentence); };

    TraceOutput port(trace, report);
    QtTimerFactory timers;
    QtMessageLoop loop;
    Desk desk(port, timers, loop, RegisterWindowMessage(kBeatMessageName));
    QtWindowEndpoint endpoint(
        kControllerWindowTitle, report,
        [&](std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) {
            desk.DefaultHandler(message, wParam, lParam);
        });
    for (int i = 0; i < 3; ++i)
        desk.Button28Click();
    ASSERT_EQ(desk.state().audioMode, AudioMode::StepChase);
    const std::size_t writesBeforeMusic = traceTimesUs(trace).size();

    // Other tests play into the default sink at the same time, so the listening road
    // gets a sink of its own and hears only this track.
    const bool capture = GetParam() == Road::VishostListensToAnotherPlayer;
    std::optional<PrivateSink> sink;
    if (capture)
        sink.emplace("zrv_e2e_" + std::to_string(::getpid()));
    ChildProcess vishost(VISHOST_PATH,
                         capture ? std::vector<std::string>{"--plugin", VIS_KETRA_PATH, "--capture",
                                                            sink->name() + ".monitor"}
                                 : std::vector<std::string>{"--plugin", VIS_KETRA_PATH, wav},
                         {{"QT_QPA_PLATFORM", "offscreen"}}, dir.file("vishost.err"));
    std::optional<ChildProcess> player;
    if (capture)
        player.emplace("/usr/bin/paplay", std::vector<std::string>{"--device=" + sink->name(), wav},
                       std::map<std::string, std::string>{}, dir.file("paplay.err"));
    // Let the track play out on the desk's event loop.
    QTimer::singleShot((kSeconds - 1) * 1000, &app, &QCoreApplication::quit);
    QCoreApplication::exec();
    vishost.signal(SIGTERM);
    EXPECT_EQ(vishost.waitForExit(), 0);
    player.reset();

    const std::string err = test::readText(dir.file("vishost.err"));
    EXPECT_EQ(err.find("No sound server"), std::string::npos) << err;
    EXPECT_TRUE(reports.empty()) << reports.front();

    const auto times = traceTimesUs(trace);
    ASSERT_GT(times.size(), writesBeforeMusic) << err;
    const std::vector<std::int64_t> steps(
        times.begin() + static_cast<std::ptrdiff_t>(writesBeforeMusic), times.end());
    // About eight seconds of kicks at two a second.
    ASSERT_GE(steps.size(), 10u) << err;
    // The null sink may stall for a second or two while it starts, so the rate is read
    // from the typical gap between steps rather than from first to last.
    std::vector<std::int64_t> gapsMs;
    std::string gaps;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        gapsMs.push_back((steps[i] - steps[i - 1]) / 1000);
        gaps += std::to_string(gapsMs.back()) + " ";
    }
    const auto middle = gapsMs.begin() + static_cast<std::ptrdiff_t>(gapsMs.size() / 2);
    std::nth_element(gapsMs.begin(), middle, gapsMs.end());
    EXPECT_NEAR(static_cast<double>(*middle), 500.0, 60.0)
        << steps.size() << " steps, ms apart: " << gaps;
}

INSTANTIATE_TEST_SUITE_P(Roads, EndToEndTest,
                         testing::Values(Road::VishostPlaysTheFile,
                                         Road::VishostListensToAnotherPlayer),
                         [](const testing::TestParamInfo<Road>& info) {
                             return info.param == Road::VishostPlaysTheFile
                                        ? "VishostPlaysTheFile"
                                        : "VishostListensToAnotherPlayer";
                         });

} // namespace
} // namespace zrv
