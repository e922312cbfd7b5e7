// zrvfollow: follows the beat of what the PC plays and sends each beat to the desk.

#include "FileDetection.h"
#include "FollowCommandLine.h"
#include "LiveFollow.h"
#include "StatusLine.h"

#include <AudioSource.h>
#include <ClockOutputs.h>
#include <DeskBeatSender.h>
#include <PollLoop.h>
#include <ReportSink.h>
#include <SourceLister.h>
#include <UniqueFd.h>

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <sys/signalfd.h>
#include <unistd.h>

using namespace zrv;

namespace {

// Between two looks at the sound; a beat is posted at most this late.
constexpr Millis kLook{2};

void report(const std::string& sentence) {
    reportOnStandardError("zrvfollow", sentence);
}

// Runs until a signal ends it or our own player has played everything.
int follow(const FollowOptions& options) {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stops, signal);
    // Blocked before any thread starts (the sound's, JACK's, Link's), so the loop alone
    // takes them.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    const UniqueFd stopSignals(::signalfd(-1, &stops, SFD_CLOEXEC));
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
    if (options.ahead > Micros::zero())
        live.postAhead(loop, options.ahead);
    StatusLine status(STDERR_FILENO);
    audio.source->start();
    report(std::string(options.follow != Follower::What::Kicks ? "Following the beat, "
                                                               : "Following the kicks, ") +
           audio.source->description() + ".");

    const auto look = loop.createTimer(TimerKind::Window, kLook, [&] {
        live.poll(monotonicNow());
        const auto& follower = live.follower();
        status.show(follower.bpm(), follower.beats(), follower.locked(), follower.beatInBar());
        if (options.audio.mode == AudioOptions::Mode::Play && player &&
            player->status() == MediaTransport::Status::Stopped)
            loop.stop();
    });
    look->setEnabled(true);
    loop.run();
    status.finish();
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const auto parsed = FollowCommandLine::parse(QCoreApplication::arguments());
    const ProgramCommandLine cli(FollowCommandLine::description());
    if (const int status = cli.answer(parsed.asked, ZRV_VERSION); status >= 0)
        return status;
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
    return follow(options);
}
