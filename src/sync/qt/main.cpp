// zrvsync: steps the desk on the beats of DJ software's clock (Link, MIDI clock, OS2L).

#include "SyncCommandLine.h"
#include "SyncRun.h"

#include <DeskBeatSender.h>
#include <ProgramReports.h>
#include <ProgramSettings.h>
#include <RealtimeKit.h>
#include <ReportSink.h>
#include <ShortSlice.h>
#include <StartProblem.h>
#include <StopSignals.h>

#include <QStringList>
#include <unistd.h>

using namespace zrv;

int main(int argc, char* argv[]) {
    // Blocked before Qt or the bus make any thread, so that only the run's loop takes them.
    const StopSignals stops;

    SyncOptions options;
    {
        const auto parsed = SyncCommandLine::parse(readProgramSettings(),
                                                   std::vector<std::string>(argv + 1, argv + argc));
        const ProgramCommandLine cli(SyncCommandLine::description());
        if (const int status = answerShowingProblems(cli, parsed.asked, ZRV_VERSION); status >= 0)
            return status;
        options = parsed.options;
        // The beats are fired from this thread: it wakes on time only if it runs as soon as
        // it wakes, like the desk's step timer.
        if (!requestRealtime(::gettid()).realtime)
            requestShortSlice();
    }
    // No window: a problem no notification server takes stays on standard error.
    const ProgramReports reports("zrvsync");
    DeskBeatSender desk;
    return runSync(options, desk, DeskBeatSender::deskRunning, reports.sink());
}
