// zrvfollow: follows the beat of what the PC plays and sends each beat to the desk.

#include "FileDetection.h"
#include "FollowCommandLine.h"
#include "LiveFollow.h"

#include <AudioSource.h>
#include <ClockOutputs.h>
#include <DeskBeatSender.h>
#include <DeskPresence.h>
#include <PollLoop.h>
#include <ProgramReports.h>
#include <ProgramSettings.h>
#include <ReportSink.h>
#include <SourceLister.h>
#include <StartProblem.h>
#include <StatusLine.h>
#include <StopSignals.h>
#include <UniqueFd.h>

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

using namespace zrv;

namespace {

// Between two looks at what our own player plays; a beat is posted at most this late.
constexpr Millis kLook{2};
// Capturing, each fragment is looked at as it comes; this look only keeps time going for a
// clock passed on while none comes (the source went away).
constexpr Millis kIdleLook{50};
// Between two drawings of the status line: often enough to read as live.
constexpr Millis kRefresh{250};

// The status line: the tempo, the beats so far, the beat in the bar, whether the follower has
// locked on, and whether a desk takes the beats.
std::string statusText(const Follower& follower, bool deskFound) {
    char text[96];
    const char* const desk = deskFound ? "desk" : "no desk";
    const auto beats = static_cast<long long>(follower.beats());
    if (follower.bpm() <= 0.0) {
        std::snprintf(text, sizeof text, "  --- BPM  %lld beats  searching  %s", beats, desk);
        return text;
    }
    char bar[24] = "";
    if (follower.beatInBar() > 0)
        std::snprintf(bar, sizeof bar, "  beat %d", follower.beatInBar());
    std::snprintf(text, sizeof text, "%5.1f BPM  %lld beats%s  %s  %s", follower.bpm(), beats, bar,
                  follower.locked() ? "locked" : "searching", desk);
    return text;
}

// Runs until a signal ends it or our own player has played everything.
int follow(const FollowOptions& options, const ReportSink& report) {
    // Blocked before any thread starts (the sound's, JACK's, Link's), so the loop alone
    // takes them.
    const StopSignals stops;
    const UniqueFd stopSignals = stops.openDescriptor();
    PollLoop loop;
    loop.watch(stopSignals.get(), [&loop] { loop.stop(); });

    auto audio = AudioSource::open(options.audio, report);
    if (!audio.source) {
        report(audio.error);
        return 1;
    }
    DeskBeatSender desk;
    const auto passedOn = openClockOutputs(loop, "zrvfollow", options.passOn, report);
    FilePlayer* const player = audio.source->player();
    LiveFollow live(audio.source->feed(), desk, player ? &player->played() : nullptr,
                    options.follow, passedOn->empty() ? nullptr : passedOn.get());
    // The grid knows each beat ahead: it goes to the desk with its moment.
    if (options.follow == Follower::What::Beats)
        live.postAhead(loop, options.ahead);
    audio.source->start();
    report(std::string(options.follow != Follower::What::Kicks ? "Following the beat, "
                                                               : "Following the kicks, ") +
           audio.source->description() + ".");
    const DeskPresence presence(loop, DeskBeatSender::deskRunning, report);

    const auto lookNow = [&] {
        live.poll(monotonicNow());
        if (options.audio.mode == AudioOptions::Mode::Play && player &&
            player->status() == MediaTransport::Status::Stopped)
            loop.stop();
    };
    // Woken by the sound itself rather than every couple of milliseconds: most of a
    // capture's cost is waking up.
    PulseCapture* const capture = audio.source->capture();
    if (capture)
        loop.watch(capture->arrivals().descriptor(), [&] {
            capture->arrivals().take();
            lookNow();
        });
    const auto look = loop.createTimer(TimerKind::Window, capture ? kIdleLook : kLook, lookNow);
    look->setEnabled(true);
    // Drawn only where a terminal shows it.
    StatusLine status(STDERR_FILENO);
    const auto refresh = loop.createTimer(TimerKind::Window, kRefresh, [&] {
        status.show(statusText(live.follower(), presence.found()));
    });
    refresh->setEnabled(status.onTerminal());
    loop.run();
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const auto parsed = FollowCommandLine::parse(readProgramSettings(),
                                                 std::vector<std::string>(argv + 1, argv + argc));
    const ProgramCommandLine cli(FollowCommandLine::description());
    if (const int status = answerShowingProblems(cli, parsed.asked, ZRV_VERSION); status >= 0)
        return status;
    QCoreApplication app(argc, argv);
    // No window: a problem no notification server takes stays on standard error.
    const ProgramReports reports("zrvfollow");
    const ReportSink& report = reports.sink();
    const FollowOptions& options = parsed.options;
    if (options.action == FollowOptions::Action::ListSources)
        return SourceLister::print(stdout, report) ? 0 : 1;
    if (options.action == FollowOptions::Action::Detect) {
        const std::string error = detectFileBeats(options.detectFile, stdout, options.follow);
        if (!error.empty()) {
            report(error);
            return 1;
        }
        return 0;
    }
    return follow(options, report);
}
