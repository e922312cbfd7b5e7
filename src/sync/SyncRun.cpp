#include "SyncRun.h"

#include "BeatScheduler.h"
#include "LinkClock.h"
#include "MidiClockSource.h"
#include "Os2lServer.h"
#include "PollLoop.h"

#include <UniqueFd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/signalfd.h>
#include <unistd.h>
#include <vector>

namespace zrv {

namespace {

// The desk writes its port this long after a beat reaches it (measured by bench/sync.sh):
// posted that much early, the step falls on the beat itself, and --ahead is left for the
// lamps' and interfaces' own delay.
constexpr Micros kDeskHandling{600};

// The one line of state on a terminal, rewritten in place; nothing when it is no terminal.
class StatusLine {
public:
    explicit StatusLine(int fd) : fd_(fd), terminal_(::isatty(fd) == 1) {}
    void show(const ClockSource& source, const std::optional<ScheduledBeat>& last, int beatsPerBar,
              bool deskFound) {
        if (!terminal_)
            return;
        char tempo[32] = "  --- BPM";
        if (const auto bpm = source.bpm())
            std::snprintf(tempo, sizeof tempo, "%5.1f BPM", *bpm);
        char beat[32] = "";
        if (last && source.state().playing)
            std::snprintf(beat, sizeof beat, "  beat %d/%d", last->beatInBar + 1, beatsPerBar);
        char line[160];
        const int length =
            std::snprintf(line, sizeof line, "\r%s  %s%s  %s\033[K", source.heard().c_str(), tempo,
                          beat, deskFound ? "desk" : "no desk");
        [[maybe_unused]] const auto written =
            ::write(fd_, line, std::size_t(std::min<int>(length, int(sizeof line) - 1)));
        shown_ = true;
    }
    ~StatusLine() {
        if (shown_) [[maybe_unused]]
            const auto written = ::write(fd_, "\n", 1);
    }

private:
    const int fd_;
    const bool terminal_;
    bool shown_ = false;
};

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

int runSync(const SyncOptions& options, BeatSender& desk, const ReportSink& report) {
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

    bool deskFound = false;
    std::optional<ScheduledBeat> last;
    BeatScheduler scheduler(loop, options.ahead + kDeskHandling, [&](const ScheduledBeat& beat) {
        deskFound = desk.postBeat({});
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

    StatusLine status(STDERR_FILENO);
    const auto refresh = loop.createTimer(TimerKind::Window, Millis(250), [&] {
        status.show(*source, last, source->state().beatsPerBar, deskFound);
    });
    refresh->setEnabled(true);
    loop.run();
    return 0;
}

} // namespace zrv
