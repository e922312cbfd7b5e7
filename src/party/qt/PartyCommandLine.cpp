#include "PartyCommandLine.h"

namespace zrv {

ProgramDescription PartyOptions::description() {
    ProgramDescription d;
    d.name = "zrvparty";
    d.summary = "start the ZRV-1200 lighting desk together with a beat source";
    d.synopsis = {"[--follow | --sync] [-- SOURCE-ARGUMENT...]"};
    d.description =
        "Starts zrvdesk and, once the desk can take beats, its beat source: vishost with the\n"
        "beat-detection plug-in, zrvfollow with --follow, or zrvsync with --sync. The two run\n"
        "as one: closing the desk's window ends the beat source, and a beat source that ends\n"
        "(its window closed, its files played, or nothing to play) closes the desk, which\n"
        "darkens the lights first.\n"
        "SIGINT, SIGTERM and SIGHUP end both. The menu entries start the desk this way.\n"
        "\n"
        "Arguments after -- go to the beat source unchanged, for example\n"
        "zrvparty --follow -- --capture, or zrvparty -- --demo. The programs are the ones\n"
        "installed beside zrvparty, never others found on the PATH.";
    d.options = {
        {{"follow"}, "", "run zrvfollow, the beat follower, in place of vishost"},
        {{"sync"}, "", "run zrvsync, which follows DJ software's beat clock, in place\nof vishost"},
    };
    d.arguments = {{"SOURCE-ARGUMENT...", "given to the beat source as they stand"}};
    d.exitStatuses = {"0  the desk or its source ended normally, or a signal ended both",
                      "1  a program could not be started", "2  a mistake on the command line",
                      "N  otherwise, the exit status of whichever program ended first"};
    d.seeAlso = "zrvdesk(1), vishost(1), zrvfollow(1), zrvsync(1), zrvbeat(1)";
    return d;
}

CommandLineResult<PartyOptions> PartyOptions::parse(const std::vector<std::string>& args) {
    ProgramCommandLine cli(description());
    CommandLineResult<PartyOptions> result;
    result.asked = cli.parse(args);
    if (!result.asked.error.empty() || result.asked.request != ProgramCommandLine::Request::Run)
        return result;
    const QCommandLineParser& words = cli.parser();
    if (words.isSet("follow") && words.isSet("sync")) {
        result.asked.error = "--follow and --sync each choose the beat source; give one.";
        return result;
    }
    if (words.isSet("follow"))
        result.options.source = "zrvfollow";
    if (words.isSet("sync"))
        result.options.source = "zrvsync";
    for (const QString& word : words.positionalArguments())
        result.options.sourceArguments.push_back(word.toStdString());
    return result;
}

} // namespace zrv
