// zrvsync: steps the desk on the beats of DJ software's clock (Link, MIDI clock, OS2L).

#include "SyncCommandLine.h"
#include "SyncRun.h"

#include <DeskBeatSender.h>
#include <RealtimeKit.h>
#include <ReportSink.h>
#include <ShortSlice.h>

#include <QCoreApplication>
#include <csignal>
#include <unistd.h>

using namespace zrv;

namespace {
void report(const std::string& sentence) {
    reportOnStandardError("zrvsync", sentence);
}
} // namespace

int main(int argc, char* argv[]) {
    // Blocked before Qt or the bus make any thread, so that only the run's loop takes them.
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stops, signal);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);

    int status = -1;
    SyncOptions options;
    {
        // Qt only reads the command line; the run itself has a loop of its own.
        QCoreApplication app(argc, argv);
        const auto parsed = SyncCommandLine::parse(QCoreApplication::arguments());
        options = parsed.options;
        ProgramCommandLine::Parsed asked{ProgramCommandLine::Request::Run, parsed.error};
        switch (options.action) {
        case SyncOptions::Action::Help:
            asked.request = ProgramCommandLine::Request::Help;
            break;
        case SyncOptions::Action::Version:
            asked.request = ProgramCommandLine::Request::Version;
            break;
        case SyncOptions::Action::ManPage:
            asked.request = ProgramCommandLine::Request::ManPage;
            break;
        case SyncOptions::Action::Run:
            break;
        }
        status = ProgramCommandLine(SyncCommandLine::description()).answer(asked, ZRV_VERSION);
        if (status < 0) {
            // The beats are fired from this thread: it wakes on time only if it runs as soon
            // as it wakes, like the desk's step timer.
            const SchedulingGrant grant = requestRealtime(::gettid());
            if (!grant.realtime)
                requestShortSlice();
            report(grant.realtime ? "The beats are fired with real-time priority."
                                  : "The beats are fired with a short time slice; real-time "
                                    "priority comes from the rtkit service on the system bus.");
        }
    }
    if (status >= 0)
        return status;
    DeskBeatSender desk;
    return runSync(options, desk, report);
}
