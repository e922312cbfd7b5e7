#include "SyncRun.h"

#include "BeatScheduler.h"
#include "LinkClock.h"
#include "MidiClockSource.h"
#include "Os2lServer.h"

#include <DeskPresence.h>
#include <PollLoop.h>
#include <StatusLine.h>
#include <StopSignals.h>
#include <UniqueFd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace zrv {

namespace {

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
        auto opened = Os2lServer::open(loop, options.os2lAddress, options.tcpPort,
                                       options.announceOs2l, report, std::move(changed));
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
    // Blocked before any thread starts (JACK's, Link's), so the loop alone takes them; main()
    // has blocked them already, before Qt made its threads.
    const StopSignals stops;
    const UniqueFd signals = stops.openDescriptor();

    PollLoop loop;
    loop.watch(signals.get(), [&loop] { loop.stop(); });

    std::optional<ScheduledBeat> last;
    // Each beat goes with its moment, a little ahead, and the desk writes the step then;
    // --ahead is left for the lamps' and interfaces' own delay.
    BeatScheduler scheduler(loop, options.ahead + kTimedBeatLead, [&](const ScheduledBeat& beat) {
        desk.postBeatAt(beat.time - options.ahead, {});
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
