#include "FollowCommandLine.h"

#include <QCommandLineParser>

namespace zrv {

ProgramDescription FollowCommandLine::description() {
    ProgramDescription d;
    d.name = "zrvfollow";
    d.summary = "follow the beat or the kick drum and send each beat to the ZRV-1200 desk";
    d.synopsis = {"[--beats | --kicks] [--capture [SOURCE]]",
                  "[--beats | --kicks] [--demo] [FILE...]", "[--beats | --kicks] --detect FILE",
                  "--list-sources"};
    d.description =
        "Follows the beat of the music the PC plays (or of FILEs it plays itself) and sends\n"
        "each beat to the running ZRV-1200 Lighting Desk (zrvdesk), which steps its chase on\n"
        "it in audio mode 3. A status line shows the tempo, the beat within the bar and\n"
        "whether the beat is locked.";
    d.options = {
        {{"capture"},
         "",
         "listen to SOURCE, or to what the PC plays (the monitor of\n"
         "the default output) without one",
         "    --capture [SOURCE]"},
        {{"beats"},
         "",
         "step on every quarter note of the beat grid, fired when it\n"
         "falls, through fills and breaks (the default)"},
        {{"kicks"}, "", "step on the kick drum only, where it sounds"},
        {{"demo"}, "", "play the built-in 120 BPM groove, before any FILEs"},
        {{"detect"},
         "FILE",
         "run the follower over FILE as fast as it can and print the\n"
         "time (seconds from the start) of each beat as it would have\n"
         "fired live, with --beats followed by its place in the bar"},
        {{"list-sources"}, "", "list the sound sources --capture can use"},
    };
    d.arguments = {{"FILE...", "play these files (WAV, FLAC, Ogg, MP3) and follow them; one\nthat "
                               "cannot be played is said and skipped"}};
    d.exitStatuses = {"0  stopped by a signal, or every file was played",
                      "1  the sound could not be opened, or none of the files can be played",
                      "2  a mistake on the command line"};
    d.seeAlso = "zrvdesk(1), vishost(1), zrvparty(1), zrvbeat(1)";
    return d;
}

FollowCommandLine::Result FollowCommandLine::parse(const QStringList& arguments) {
    ProgramCommandLine cli(description());
    Result result;
    result.asked = cli.parseProgramArguments(arguments);
    if (!result.asked.error.empty() || result.asked.request != ProgramCommandLine::Request::Run)
        return result;
    FollowOptions& options = result.options;
    const QCommandLineParser& words = cli.parser();
    const QStringList positional = words.positionalArguments();
    if (words.isSet("beats") && words.isSet("kicks")) {
        result.asked.error = "--beats and --kicks cannot be given together.";
        return result;
    }
    if (words.isSet("kicks"))
        options.follow = Follower::What::Kicks;
    if (words.isSet("list-sources")) {
        if (words.isSet("capture") || words.isSet("demo") || words.isSet("detect") ||
            !positional.isEmpty()) {
            result.asked.error = "--list-sources takes nothing else.";
            return result;
        }
        options.action = FollowOptions::Action::ListSources;
        return result;
    }
    if (words.isSet("detect")) {
        if (words.isSet("capture") || words.isSet("demo") || !positional.isEmpty()) {
            result.asked.error = "--detect takes one file and nothing else.";
            return result;
        }
        options.action = FollowOptions::Action::Detect;
        options.detectFile = words.value("detect").toStdString();
        return result;
    }
    if (words.isSet("capture")) {
        if (words.isSet("demo") || positional.size() > 1) {
            result.asked.error = "--capture listens to one source and plays nothing.";
            return result;
        }
        options.audio.mode = AudioOptions::Mode::Capture;
        if (!positional.isEmpty())
            options.audio.captureSource = positional.front().toStdString();
        return result;
    }
    // The demo before any files.
    if (words.isSet("demo"))
        options.audio.tracks.push_back(Track::demo());
    for (const QString& file : positional)
        options.audio.tracks.push_back(Track::file(file.toStdString()));
    if (!options.audio.tracks.empty())
        options.audio.mode = AudioOptions::Mode::Play;
    return result;
}

} // namespace zrv
