// zrvsync: steps the desk on the beats of DJ software's clock (Link, MIDI clock, OS2L).

#include "SyncCommandLine.h"
#include "SyncRun.h"

#include <DeskBeatSender.h>
#include <ReportSink.h>

#include <QCoreApplication>

using namespace zrv;

int main(int argc, char* argv[]) {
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
    }
    if (status >= 0)
        return status;
    DeskBeatSender desk;
    return runSync(options, desk,
                   [](const std::string& sentence) { reportOnStandardError("zrvsync", sentence); });
}
