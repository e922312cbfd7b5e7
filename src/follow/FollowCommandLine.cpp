#include "FollowCommandLine.h"

#include <QCommandLineParser>

namespace zrv {

namespace {

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption capture{"capture",
                               "Listen to SOURCE, or to what the PC plays (the monitor of the "
                               "default output) without one."};
    QCommandLineOption demo{"demo", "Play the built-in 120 BPM groove, before any FILEs."};
    QCommandLineOption detect{"detect",
                              "Run the follower over FILE as fast as it can and print the time "
                              "(seconds from the start) of each beat as it would have fired live.",
                              "FILE"};
    QCommandLineOption help{{"h", "help"}, "Show this help and exit."};
    QCommandLineOption version{"version", "Show the version and exit."};

    Parser() {
        parser.setApplicationDescription(
            "Follows the kick drum of the music the PC plays (or of FILEs it plays itself) and "
            "sends each beat to the ZRV-1200 desk.");
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions({capture, demo, detect, help, version});
        parser.addPositionalArgument("FILE",
                                     "Play these files (WAV, FLAC, Ogg, MP3) and follow them.",
                                     "[--capture [SOURCE]] [FILE...]");
    }
};

} // namespace

FollowCommandLine::Result FollowCommandLine::parse(const QStringList& arguments) {
    Parser p;
    Result result;
    FollowOptions& options = result.options;
    if (!p.parser.parse(arguments)) {
        result.error = p.parser.errorText().toStdString();
        // Qt ends its sentences; the caller ends ours.
        if (!result.error.empty() && result.error.back() == '.')
            result.error.pop_back();
        return result;
    }
    if (p.parser.isSet(p.help)) {
        options.action = FollowOptions::Action::Help;
        return result;
    }
    if (p.parser.isSet(p.version)) {
        options.action = FollowOptions::Action::Version;
        return result;
    }
    const QStringList positional = p.parser.positionalArguments();
    if (p.parser.isSet(p.detect)) {
        if (p.parser.isSet(p.capture) || p.parser.isSet(p.demo) || !positional.isEmpty()) {
            result.error = "--detect takes one file and nothing else";
            return result;
        }
        options.action = FollowOptions::Action::Detect;
        options.detectFile = p.parser.value(p.detect).toStdString();
        return result;
    }
    if (p.parser.isSet(p.capture)) {
        if (p.parser.isSet(p.demo) || positional.size() > 1) {
            result.error = "--capture listens to one source and plays nothing";
            return result;
        }
        options.audio = FollowOptions::Audio::Capture;
        if (!positional.isEmpty())
            options.captureSource = positional.front().toStdString();
        return result;
    }
    // Files and the demo in the order given.
    options.demo = p.parser.isSet(p.demo);
    for (const QString& file : positional)
        options.files.push_back(file.toStdString());
    if (options.demo || !options.files.empty())
        options.audio = FollowOptions::Audio::Play;
    return result;
}

std::string FollowCommandLine::usage() {
    Parser p;
    return p.parser.helpText().toStdString();
}

} // namespace zrv
