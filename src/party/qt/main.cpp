// zrvparty: the desk and its beat source started, and ended, as one.

#include "PartyCommandLine.h"
#include "PartyRun.h"

#include <DeskBeatSender.h>
#include <ProgramSettings.h>
#include <ReportSink.h>
#include <StartProblem.h>
#include <StopSignals.h>

#include <climits>
#include <csignal>
#include <string>
#include <unistd.h>

using namespace zrv;

namespace {

void report(const std::string& sentence) {
    reportOnStandardError("zrvparty", sentence);
}

// The folder zrvparty runs from: the desk and the sources are taken from there, so a
// program of the same name elsewhere on the PATH is never started in their place.
std::string ownFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string self(path, static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/'));
}

} // namespace

int main(int argc, char* argv[]) {
    const auto parsed =
        PartyOptions::parse(readProgramSettings(), std::vector<std::string>(argv + 1, argv + argc));
    const ProgramCommandLine cli(PartyOptions::description());
    if (const int status = answerShowingProblems(cli, parsed.asked, ZRV_VERSION); status >= 0)
        return status;
    const PartyOptions& options = parsed.options;

    const std::string folder = ownFolder();
    if (folder.empty()) {
        report("cannot tell which folder zrvparty was started from, so the desk cannot be found.");
        return 1;
    }
    PartyRun::Programs programs{{folder + "/zrvdesk"}, {folder + "/" + options.source}};
    programs.desk.insert(programs.desk.end(), options.deskArguments.begin(),
                         options.deskArguments.end());
    programs.source.insert(programs.source.end(), options.sourceArguments.begin(),
                           options.sourceArguments.end());

    const StopSignals stops({SIGCHLD});
    PartyRun party(
        std::move(programs), [] { return DeskBeatSender::deskRunning(); }, report);
    return party.run(stops.stops(), stops.maskBefore());
}
