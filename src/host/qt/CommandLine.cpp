#include "CommandLine.h"

#include "ProgramSettings.h"

namespace zrv {

namespace {

// A file name never holds a NUL, so the demo can ride among the files under this name and
// keep its place in the play list.
const std::string kDemoWord = std::string(1, '\0') + "demo";

// Qt's parser knows no option with an optional value and keeps no order between switches
// and files, so two forms are settled before it sees the words: "--capture SOURCE" becomes
// "--capture --capture-source=SOURCE", and --demo stands among the files as kDemoWord.
std::vector<std::string> settleOrderedForms(const std::vector<std::string>& arguments) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg == "--") {
            words.insert(words.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i),
                         arguments.end());
            break;
        }
        if (arg == "--plugin" && i + 1 < arguments.size()) {
            words.push_back(arg);
            words.push_back(arguments[++i]);
        } else if (arg == "--demo") {
            words.push_back(kDemoWord);
        } else if (arg.starts_with("--capture=")) {
            words.push_back("--capture");
            words.push_back("--capture-source=" + arg.substr(10));
        } else if (arg == "--capture") {
            words.push_back(arg);
            if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("-"))
                words.push_back("--capture-source=" + arguments[++i]);
        } else {
            words.push_back(arg);
        }
    }
    return words;
}

} // namespace

ProgramDescription CommandLine::description() {
    ProgramDescription d;
    d.name = "vishost";
    d.summary = "play music to the vis_ketra beat-detection plug-in";
    d.synopsis = {"[--plugin PATH] [--capture [SOURCE]] [--demo] [FILE...]", "--list-sources"};
    d.description =
        "Hosts a visualization plug-in (vis_ketra.so, the beat detector of the ZRV-1200\n"
        "lighting desk, by default) and feeds it the spectrum of live music. The plug-in\n"
        "sends every beat it detects to the desk (zrvdesk).\n"
        "\n"
        "Without --capture, --demo or files, vishost listens to what the PC plays, or plays\n"
        "the demo silently when there is no sound server (started from the menu, that also\n"
        "comes as a desktop notification). Press F1 in the plug-in's window for its\n"
        "configuration; close that window, Ctrl-C or SIGTERM to quit. While vishost plays\n"
        "files or the demo, it is a media player on the session bus, so the plug-in's keys\n"
        "(X play, C pause, V stop, B next, Y/Z previous) reach it.";
    d.arguments = {{"FILE...", "play these files in order (WAV, FLAC, Ogg, MP3); a file that\n"
                               "cannot be played is skipped"}};
    d.options = {
        {{"plugin"},
         "PATH",
         "load this plug-in library; by default vis_ketra.so beside the\n"
         "program, else the installed one"},
        {{"capture"},
         "",
         "listen to what the PC plays (the monitor of the default output)\n"
         "or to the named sound source",
         "    --capture [SOURCE]"},
        {{"capture-source"}, "SOURCE", "", {}, true},
        {{"demo"}, "", "play the built-in 120 BPM groove; may stand among files"},
        {{"list-sources"}, "", "list the sound sources --capture can use"},
    };
    d.exitStatuses = {"0  the plug-in's window was closed, or a signal ended vishost",
                      "1  the plug-in or the sound cannot be used, or nothing can be played",
                      "2  a mistake on the command line"};
    d.seeAlso = "zrvdesk(1), zrvfollow(1), zrvsync(1), zrvparty(1), zrvbeat(1)";
    return d;
}

CommandLine::Result CommandLine::parse(const SettingsFile::Result& settings,
                                       const std::vector<std::string>& arguments) {
    return parseWithSettings(description(), {{"capture", "demo", ""}}, settings, arguments,
                             [](const std::vector<std::string>& words) { return parse(words); });
}

CommandLine::Result CommandLine::parse(const std::vector<std::string>& arguments) {
    Result result;
    ProgramCommandLine cli(description());
    result.asked = cli.parse(settleOrderedForms(arguments));
    if (!result.asked.error.empty() || result.asked.request != ProgramCommandLine::Request::Run)
        return result;
    const QCommandLineParser& words = cli.parser();
    HostOptions& options = result.options;
    if (words.isSet("list-sources"))
        options.action = HostOptions::Action::ListSources;
    if (words.isSet("plugin"))
        options.pluginPath = words.value("plugin").toStdString();
    for (const QString& word : words.positionalArguments()) {
        const std::string name = word.toStdString();
        options.audio.tracks.push_back(name == kDemoWord ? Track::demo() : Track::file(name));
    }
    const bool capture = words.isSet("capture");
    if (words.isSet("capture-source")) {
        if (!capture) {
            result.asked.error = "unknown option --capture-source.";
            return result;
        }
        options.audio.captureSource = words.value("capture-source").toStdString();
    }
    if (capture && !options.audio.tracks.empty()) {
        result.asked.error = "--capture cannot be combined with files or --demo.";
        return result;
    }
    if (capture)
        options.audio.mode = AudioOptions::Mode::Capture;
    else if (!options.audio.tracks.empty())
        options.audio.mode = AudioOptions::Mode::Play;
    return result;
}

} // namespace zrv
