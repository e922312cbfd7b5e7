#include "FollowCommandLine.h"

#include <ProgramSettings.h>

#include <QCommandLineParser>
#include <cmath>

namespace zrv {

ProgramDescription FollowCommandLine::description() {
    ProgramDescription d;
    d.name = "zrvfollow";
    d.summary = "follow the beat or the kick drum and send each beat to the ZRV-1200 desk";
    d.synopsis = {"[--beats [--activation HOW] [--ahead MS] | --kicks] [--link] "
                  "[--midi-clock[=PORT]] [--capture [SOURCE]]",
                  "[--beats [--activation HOW] [--ahead MS] | --kicks] [--link] "
                  "[--midi-clock[=PORT]] [--demo] [FILE...]",
                  "[--beats [--activation HOW] | --kicks] --detect FILE", "--list-sources"};
    d.description =
        "Follows the beat of the music the PC plays (or of FILEs it plays itself) and sends\n"
        "each beat to the running ZRV-1200 Lighting Desk (zrvdesk), which steps its chase on\n"
        "it in audio mode 3. On a terminal a status line shows the tempo, the beat within\n"
        "the bar, whether the beat is locked and whether a desk takes it; when no desk runs,\n"
        "or one comes or goes, zrvfollow also says so once. Started from the menu (no\n"
        "terminal), no desk and the demo playing for want of a sound server also come as a\n"
        "desktop notification.\n"
        "\n"
        "The beat it follows can be passed on, once it is locked: --link leads an Ableton\n"
        "Link session with it (visuals, other desks and DJ software then follow the room's\n"
        "music), --midi-clock sends it as MIDI beat clock through JACK.";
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
        {{"activation"},
         "HOW",
         "with --beats: hear the beat through \"onsets\" (the onset\n"
         "bands, the default) or \"net\" (the trained network)"},
        {{"ahead"},
         "MS",
         "with --beats: send each beat MS milliseconds (0-100,\n"
         "fractions allowed) before it falls, for the lamps' delay"},
        {{"demo"}, "", "play the built-in 120 BPM groove, before any FILEs"},
        {{"detect"},
         "FILE",
         "run the follower over FILE as fast as it can and print the\n"
         "time (seconds from the start) of each beat as it would have\n"
         "fired live, with --beats followed by its place in the bar"},
        {{"list-sources"}, "", "list the sound sources --capture can use"},
        {{"link"}, "", "lead the Ableton Link session on the local network with\nthe beat"},
        {{"midi-clock"},
         "",
         "send the beat as MIDI beat clock to the JACK port PORT, or\n"
         "to every hardware MIDI output without one",
         "    --midi-clock[=PORT]"},
    };
    d.arguments = {{"FILE...", "play these files (WAV, FLAC, Ogg, MP3) and follow them; one\nthat "
                               "cannot be played is said and skipped"}};
    d.exitStatuses = {"0  stopped by a signal, or every file was played",
                      "1  the sound could not be opened, or none of the files can be played",
                      "2  a mistake on the command line"};
    d.seeAlso = "zrvdesk(1), vishost(1), zrvsync(1), zrvparty(1), zrvbeat(1)";
    return d;
}

FollowCommandLine::Result FollowCommandLine::parse(const SettingsFile::Result& settings,
                                                   const std::vector<std::string>& args) {
    // A way of following or a sound given on the command line replaces the file's.
    const SettingsWords::Groups overriding = {
        {"beats", "kicks"}, {"kicks", "activation"}, {"kicks", "ahead"}, {"capture", "demo", ""}};
    return parseWithSettings(description(), overriding, settings, args,
                             [](const std::vector<std::string>& words) {
                                 QStringList arguments{"zrvfollow"};
                                 for (const auto& word : words)
                                     arguments << QString::fromStdString(word);
                                 return parse(arguments);
                             });
}

FollowCommandLine::Result FollowCommandLine::parse(const QStringList& given) {
    // --midi-clock takes its port only after "=", so a FILE may follow it.
    QStringList arguments;
    std::optional<QString> midiPort;
    for (const QString& argument : given) {
        if (argument.startsWith("--midi-clock=")) {
            midiPort = argument.mid(13);
            arguments << "--midi-clock";
        } else {
            arguments << argument;
        }
    }
    ProgramCommandLine cli(description());
    Result result;
    result.asked = cli.parseProgramArguments(arguments);
    if (!result.asked.error.empty() || result.asked.request != ProgramCommandLine::Request::Run)
        return result;
    FollowOptions& options = result.options;
    if (midiPort && midiPort->isEmpty()) {
        result.asked.error = "A JACK port must follow --midi-clock=, as in "
                             "--midi-clock=system:midi_playback_1.";
        return result;
    }
    const bool passOn = cli.parser().isSet("link") || cli.parser().isSet("midi-clock");
    if (cli.parser().isSet("midi-clock"))
        options.passOn.midiPort = midiPort.value_or(QString()).toStdString();
    options.passOn.link = cli.parser().isSet("link");
    const QCommandLineParser& words = cli.parser();
    const QStringList positional = words.positionalArguments();
    if (words.isSet("beats") && words.isSet("kicks")) {
        result.asked.error = "--beats and --kicks cannot be given together.";
        return result;
    }
    if (words.isSet("kicks"))
        options.follow = Follower::What::Kicks;
    if (words.isSet("activation")) {
        const QString how = words.value("activation");
        if (how != "net" && how != "onsets") {
            result.asked.error =
                "--activation is \"onsets\" or \"net\", not \"" + how.toStdString() + "\".";
            return result;
        }
        if (options.follow == Follower::What::Kicks) {
            result.asked.error = "--activation goes with --beats: the kicks are heard one way.";
            return result;
        }
        if (how == "net")
            options.follow = Follower::What::NetBeats;
    }
    // A beat goes out at its predicted moment, known long before it: larger fragments cost
    // it nothing and wake the program less. A kick goes out as soon as it is heard.
    if (options.follow != Follower::What::Kicks)
        options.audio.captureFragmentMs = kBeatFragmentMs;
    if (words.isSet("ahead")) {
        bool ok = false;
        const double ms = words.value("ahead").toDouble(&ok);
        if (!ok || !(ms >= 0.0 && ms <= 100.0)) {
            result.asked.error = "--ahead takes milliseconds from 0 to 100, not \"" +
                                 words.value("ahead").toStdString() + "\".";
            return result;
        }
        if (options.follow == Follower::What::Kicks) {
            result.asked.error = "--ahead goes with --beats: the kicks are not known ahead.";
            return result;
        }
        options.ahead = Micros(std::llround(ms * 1000.0));
    }
    if (words.isSet("list-sources")) {
        if (words.isSet("capture") || words.isSet("demo") || words.isSet("detect") || passOn ||
            !positional.isEmpty()) {
            result.asked.error = "--list-sources takes nothing else.";
            return result;
        }
        options.action = FollowOptions::Action::ListSources;
        return result;
    }
    if (words.isSet("detect")) {
        if (words.isSet("capture") || words.isSet("demo") || passOn || words.isSet("ahead") ||
            !positional.isEmpty()) {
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
