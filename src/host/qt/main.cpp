#include "AudioSource.h"
#include "CommandLine.h"
#include "DisplayCheck.h"
#include "HostApplication.h"
#include "ProgramReports.h"
#include "ProgramSettings.h"
#include "ReportSink.h"
#include "SourceLister.h"
#include "StartProblem.h"

#include <QApplication>
#include <cstdio>

using namespace zrv;

int main(int argc, char* argv[]) {
    // The plug-in's window is its own: a problem no notification server takes stays on
    // standard error.
    ProgramReports reports("vishost");
    const ReportSink& reportToUser = reports.sink();
    const auto parsed =
        CommandLine::parse(readProgramSettings(), std::vector<std::string>(argv + 1, argv + argc));
    const ProgramCommandLine cli(CommandLine::description());
    if (const int status = answerShowingProblems(cli, parsed.asked, ZRV_VERSION); status >= 0)
        return status;
    const HostOptions& options = parsed.options;
    if (options.action == HostOptions::Action::ListSources)
        return SourceLister::print(stdout, reportToUser) ? 0 : 1;

    // Sound first: a capture that cannot work ends here, before any window is needed.
    auto audio = AudioSource::open(options.audio, reportToUser);
    if (!audio.source) {
        reportToUser(audio.error);
        showStartProblem("vishost", audio.error);
        return 1;
    }

    if (const auto problem = displayProblem("vishost")) {
        reportToUser(*problem);
        return 1;
    }

    // Qt sees only the program name: our options (--plugin among them) are not its own.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    app.setApplicationName("vishost");
    HostApplication host(options.pluginPath.value_or(HostApplication::defaultPluginPath()),
                         *audio.source, reportToUser);
    const int status = host.run();
    // The bus goes with the application, which ends before the reports do.
    reports.finish();
    return status;
}
