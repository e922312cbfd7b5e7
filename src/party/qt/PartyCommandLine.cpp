#include "PartyCommandLine.h"

#include <ProgramSettings.h>

namespace zrv {

namespace {

struct Source {
    const char* word;
    const char* program;
};
constexpr Source kSources[] = {{"follow", "zrvfollow"}, {"sync", "zrvsync"}, {"plugin", "vishost"}};

} // namespace

ProgramDescription PartyOptions::description() {
    ProgramDescription d;
    d.name = "zrvparty";
    d.summary = "start the ZRV-1200 lighting desk together with a beat source";
    d.synopsis = {"[--follow | --sync | --plugin | --source NAME] [--output BACKEND]... "
                  "[--patch FILE] [-- SOURCE-ARGUMENT...]"};
    d.description =
        "Starts zrvdesk and, once the desk can take beats, its beat source: zrvfollow, the\n"
        "beat follower (zrvfollow --beats), unless another is chosen: zrvsync with --sync,\n"
        "or vishost with the beat-detection plug-in with --plugin. The two run as one:\n"
        "closing the desk's window ends the beat source, and a beat source that ends (its\n"
        "window closed, its files played, or nothing to play) closes the desk, which darkens\n"
        "the lights first.\n"
        "SIGINT, SIGTERM and SIGHUP end both. The menu entries start the desk this way.\n"
        "\n"
        "Every program reads its own section of the settings file\n"
        "(~/.config/zrv1200/settings): zrvparty's [zrvparty] chooses the source, as in\n"
        "\"source plugin\"; the desk and the source read theirs.\n"
        "\n"
        "Arguments after -- go to the beat source unchanged, for example\n"
        "zrvparty -- --capture, or zrvparty --plugin -- --demo. The programs are the ones\n"
        "installed beside zrvparty, never others found on the PATH.";
    d.options = {
        {{"follow"}, "", "run zrvfollow, the beat follower (the default)"},
        {{"sync"}, "", "run zrvsync, which follows DJ software's beat clock"},
        {{"plugin"}, "", "run vishost with the beat-detection plug-in"},
        {{"source"}, "NAME", "the beat source by name: follow, sync or plugin"},
        {{"output"}, "BACKEND", "the desk's --output, several times for several"},
        {{"patch"}, "FILE", "the desk's --patch"},
    };
    d.arguments = {{"SOURCE-ARGUMENT...", "given to the beat source as they stand"}};
    d.exitStatuses = {"0  the desk or its source ended normally, or a signal ended both",
                      "1  a program could not be started",
                      "2  a mistake on the command line or in the settings",
                      "N  otherwise, the exit status of whichever program ended first"};
    d.seeAlso = "zrvdesk(1), vishost(1), zrvfollow(1), zrvsync(1), zrvbeat(1)";
    return d;
}

CommandLineResult<PartyOptions> PartyOptions::parse(const SettingsFile::Result& settings,
                                                    const std::vector<std::string>& args) {
    return parseWithSettings(description(), {{"follow", "sync", "plugin", "source"}}, settings,
                             args,
                             [](const std::vector<std::string>& words) { return parse(words); });
}

CommandLineResult<PartyOptions> PartyOptions::parse(const std::vector<std::string>& args) {
    ProgramCommandLine cli(description());
    CommandLineResult<PartyOptions> result;
    result.asked = cli.parse(args);
    if (!result.asked.error.empty() || result.asked.request != ProgramCommandLine::Request::Run)
        return result;
    const QCommandLineParser& words = cli.parser();
    std::vector<std::string> chosen;
    for (const auto& source : kSources)
        if (words.isSet(source.word))
            chosen.push_back(source.program);
    if (words.isSet("source")) {
        const std::string name = words.value("source").toStdString();
        const Source* found = nullptr;
        for (const auto& source : kSources)
            if (name == source.word)
                found = &source;
        if (!found) {
            result.asked.error = "--source is follow, sync or plugin, not \"" + name + "\".";
            return result;
        }
        chosen.push_back(found->program);
    }
    if (chosen.size() > 1) {
        result.asked.error =
            "--follow, --sync, --plugin and --source each choose the beat source; give one.";
        return result;
    }
    if (!chosen.empty())
        result.options.source = chosen.front();
    for (const QString& word : words.values("output"))
        result.options.deskArguments.insert(result.options.deskArguments.end(),
                                            {"--output", word.toStdString()});
    if (words.isSet("patch"))
        result.options.deskArguments.insert(result.options.deskArguments.end(),
                                            {"--patch", words.value("patch").toStdString()});
    for (const QString& word : words.positionalArguments())
        result.options.sourceArguments.push_back(word.toStdString());
    return result;
}

} // namespace zrv
