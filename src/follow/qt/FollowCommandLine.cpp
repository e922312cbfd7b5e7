#include "FollowCommandLine.h"

#include <QCommandLineParser>

namespace zrv {

ProgramDescription FollowCommandLine::description() {
    ProgramDescription d;
    d.name = "zrvfollow";
    d.summary = "follow the kick drum and send each beat to the ZRV-1200 desk";
    d.synopsis = {"[--capture [SOURCE]]", "[--demo] [FILE...]", "--detect FILE"};
    d.description =
        "Follows the kick drum of the music the PC plays (or of FILEs it plays itself) and\n"
        "sends each beat to the running ZRV-1200 Lighting Desk (zrvdesk), which steps its\n"
        "chase on it in audio mode 3. A status line shows the tempo and the beats.";
    d.options = {
        {{"capture"},
         "",
         "listen to SOURCE, or to what the PC plays (the monitor of\n"
         "the default output) without one",
         "    --capture [SOURCE]"},
        {{"demo"}, "", "play the built-in 120 BPM groove, before any FILEs"},
        {{"detect"},
         "FILE",
         "run the follower over FILE as fast as it can and print the\n"
         "time (seconds from the start) of each beat as it would have\n"
         "fired live"},
    };
    d.arguments = {{"FILE...", "play these files (WAV, FLAC, Ogg, MP3) and follow them"}};
    d.exitStatuses = {"0  stopped by a signal, or every file was played",
                      "1  a file or the sound could not be opened",
                      "2  a mistake on the command line"};
    d.seeAlso = "zrvdesk(1), vishost(1), zrvparty(1), zrvbeat(1)";
    return d;
}

std::string FollowCommandLine::help() {
    return ProgramCommandLine(description()).help();
}

FollowCommandLine::Result FollowCommandLine::parse(const QStringList& arguments) {
    ProgramCommandLine cli(description());
    std::vector<std::string> args;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        args.push_back(arguments[i].toStdString());
    const auto parsed = cli.parse(args);
    Result result;
    FollowOptions& options = result.options;
    if (!parsed.error.empty()) {
        result.error = parsed.error;
        return result;
    }
    switch (parsed.request) {
    case ProgramCommandLine::Request::Help:
        options.action = FollowOptions::Action::Help;
        return result;
    case ProgramCommandLine::Request::Version:
        options.action = FollowOptions::Action::Version;
        return result;
    case ProgramCommandLine::Request::ManPage:
        options.action = FollowOptions::Action::ManPage;
        return result;
    case ProgramCommandLine::Request::Run:
        break;
    }
    const QCommandLineParser& words = cli.parser();
    const QStringList positional = words.positionalArguments();
    if (words.isSet("detect")) {
        if (words.isSet("capture") || words.isSet("demo") || !positional.isEmpty()) {
            result.error = "--detect takes one file and nothing else.";
            return result;
        }
        options.action = FollowOptions::Action::Detect;
        options.detectFile = words.value("detect").toStdString();
        return result;
    }
    if (words.isSet("capture")) {
        if (words.isSet("demo") || positional.size() > 1) {
            result.error = "--capture listens to one source and plays nothing.";
            return result;
        }
        options.audio = FollowOptions::Audio::Capture;
        if (!positional.isEmpty())
            options.captureSource = positional.front().toStdString();
        return result;
    }
    // Files and the demo in the order given.
    options.demo = words.isSet("demo");
    for (const QString& file : positional)
        options.files.push_back(file.toStdString());
    if (options.demo || !options.files.empty())
        options.audio = FollowOptions::Audio::Play;
    return result;
}

} // namespace zrv
