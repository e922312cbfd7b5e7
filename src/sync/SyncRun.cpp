#include "SyncRun.h"

#include "BeatScheduler.h"
#include "LinkClock.h"
#include "MidiClockSource.h"
#include "Os2lServer.h"
#include "PollLoop.h"

#include <DeskPresence.h>
#include <StatusLine.h>
#include <UniqueFd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>
#include <vector>

namespace zrv {

namespace {

// The desk writes its port this long after a beat reaches it (measured by bench/sync.sh):
// posted that much early, the step falls on the beat itself, and --ahead is left for the
// lamps' and interfaces' own delay.
constexpr Micros kDeskHandling{600};

// The status line: what is heard, the tempo, the beat in the bar, and whether a desk takes it.
std::string statusText(const ClockSource& source, const std::optional<ScheduledBeat>& last,
                       int beatsPerBar, bool deskFound) {
    char tempo[32] = "  --- BPM";
    if (const auto bpm = source.bpm())
        std::snprintf(tempo, sizeof tempo, "%5.1f BPM", *bpm);
    std::string text = source.heard() + "  " + tempo;
    if (last && source.state().playing)
        text += "  beat " + std::to_string(last->beatInBar + 1) + "/" + std::to_string(beatsPerBar);
    return text + (deskFound ? "  desk" : "  no desk");
}

std::unique_ptr<ClockSource> makeSource(const SyncOptions& options, PollLoop& loop,
                                        const ReportSink& report, std::function<void()> changed) {
    switch (options.source) {
    case SyncOptions::Source::Midi:
        return std::make_unique<MidiClockSource>(loop, options.midiPort, options.note, report,
                                                 std::move(changed));
    case SyncOptions::Source::Os2l: {
        auto opened =
            Os2lServer::open(loop, "0.0.0.0", options.tcpPort, true, report, std::move(changed));
        if (!opened.server) {
            report(opened.error);
            return nullptr;
        }
        report("Waiting for OS2L beats on TCP port " + std::to_string(opened.server->port()) + ".");
        return std::move(opened.server);
    }
    case SyncOptions::Source::Link:
        report("Joining the Ableton Link session, " + std::to_string(options.beatsPerBar) +
               " beats to the bar.");
        return std::make_unique<LinkClock>(loop, options.beatsPerBar, report, std::move(changed));
    }
    return nullptr;
}

} // namespace

int runSync(const SyncOptions& options, BeatSender& desk, const std::function<bool()>& deskRunning,
            const ReportSink& report) {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stops, signal);
    // Blocked before any thread starts (JACK's, Link's), so the loop alone takes them; main()
    // has blocked them already, before Qt made its threads.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    const UniqueFd signals(::signalfd(-1, &stops, SFD_CLOEXEC));

    PollLoop loop;
    loop.watch(signals.get(), [&loop] { loop.stop(); });

    std::optional<ScheduledBeat> last;
    BeatScheduler scheduler(loop, options.ahead + kDeskHandling, [&](const ScheduledBeat& beat) {
        desk.postBeat({});
        last = beat;
    });
    const auto passedOn = openClockOutputs(loop, "zrvsync", options.to, report);
    std::unique_ptr<ClockSource> source;
    const auto passOn = [&] {
        scheduler.follow(source->state());
        passedOn->follow(source->state());
    };
    source = makeSource(options, loop, report, [&] {
        if (source)
            passOn();
    });
    if (!source)
        return 1;
    passOn();

    // After the source, so that a source that cannot be had is the only sentence.
    const DeskPresence presence(loop, deskRunning, report);
    // Drawn only where a terminal shows it.
    StatusLine status(STDERR_FILENO);
    const auto refresh = loop.createTimer(TimerKind::Window, Millis(250), [&] {
        status.show(statusText(*source, last, source->state().beatsPerBar, presence.found()));
    });
    refresh->setEnabled(status.onTerminal());
    loop.run();
    return 0;
}

} // namespace zrv
