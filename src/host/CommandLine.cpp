#include "CommandLine.h"

namespace zrv {

CommandLine::Result CommandLine::parse(const std::vector<std::string>& arguments) {
    Result result;
    HostOptions& options = result.options;
    bool capture = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        const bool hasValue = i + 1 < arguments.size() && !arguments[i + 1].starts_with("-");
        if (optionsEnded || !arg.starts_with("-") || arg == "-") {
            options.tracks.push_back(Track::file(arg));
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            options.action = HostOptions::Action::Help;
        } else if (arg == "--version") {
            options.action = HostOptions::Action::Version;
        } else if (arg == "--list-sources") {
            options.action = HostOptions::Action::ListSources;
        } else if (arg == "--demo") {
            options.tracks.push_back(Track::demo());
        } else if (arg == "--capture") {
            capture = true;
            if (hasValue)
                options.captureSource = arguments[++i];
        } else if (arg.starts_with("--capture=")) {
            capture = true;
            options.captureSource = arg.substr(10);
        } else if (arg == "--plugin") {
            if (i + 1 >= arguments.size()) {
                result.error = "--plugin needs the path of a plug-in library.";
                return result;
            }
            options.pluginPath = arguments[++i];
        } else if (arg.starts_with("--plugin=")) {
            options.pluginPath = arg.substr(9);
        } else {
            result.error = "unknown option " + arg + ".";
            return result;
        }
    }
    if (capture && !options.tracks.empty()) {
        result.error = "--capture cannot be combined with files or --demo.";
        return result;
    }
    if (capture)
        options.audio = HostOptions::Audio::Capture;
    else if (!options.tracks.empty())
        options.audio = HostOptions::Audio::Play;
    return result;
}

std::string CommandLine::usage() {
    return "Usage: vishost [--plugin PATH] [--capture [SOURCE]] [--demo] [FILE...]\n"
           "       vishost --list-sources | --help | --version\n"
           "Hosts a visualization plug-in (vis_ketra.so by default) and feeds it the spectrum\n"
           "of live music.\n"
           "  --plugin PATH      load this plug-in library\n"
           "  --capture [SOURCE] listen to what the PC plays (default: the monitor of the\n"
           "                     default output) or to the named sound source\n"
           "  --demo             play the built-in 120 BPM groove\n"
           "  FILE...            play these files in order (WAV, FLAC, Ogg, MP3)\n"
           "  --list-sources     list the sound sources --capture can use\n"
           "Without --capture, --demo or files, vishost listens to what the PC plays, or plays\n"
           "the demo when there is no sound server. Press F1 in the plug-in's window for its\n"
           "configuration; close that window, Ctrl-C or SIGTERM to quit.\n";
}

} // namespace zrv
