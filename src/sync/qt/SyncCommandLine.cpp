#include "SyncCommandLine.h"

#include <ProgramSettings.h>

#include <QCommandLineParser>

namespace zrv {

namespace {

// A whole number within [low, high], or nothing.
std::optional<int> wholeNumber(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

std::string readSource(const QString& word, SyncOptions& options) {
    const qsizetype colon = word.indexOf(':');
    const QString kind = colon < 0 ? word : word.left(colon);
    const std::optional<QString> detail =
        colon < 0 ? std::nullopt : std::optional<QString>(word.mid(colon + 1));
    if (kind == "link") {
        options.source = SyncOptions::Source::Link;
        if (detail) {
            const auto quantum = wholeNumber(*detail, 1, 16);
            if (!quantum)
                return "The Link quantum (beats to the bar) must be a whole number from 1 to 16, "
                       "not \"" +
                       detail->toStdString() + "\".";
            options.beatsPerBar = *quantum;
        }
        return {};
    }
    if (kind == "midi") {
        options.source = SyncOptions::Source::Midi;
        if (detail) {
            if (detail->isEmpty())
                return "A JACK port must follow midi:, as in midi:system:midi_capture_1.";
            options.midiPort = detail->toStdString();
        }
        return {};
    }
    if (kind == "os2l") {
        options.source = SyncOptions::Source::Os2l;
        if (detail) {
            const auto port = wholeNumber(*detail, 0, 65535);
            if (!port)
                return "The OS2L TCP port must be a number from 0 to 65535, not \"" +
                       detail->toStdString() + "\".";
            options.tcpPort = *port;
        }
        return {};
    }
    return "--from takes link, midi or os2l, not \"" + word.toStdString() + "\".";
}

std::string readDestination(const QString& word, SyncOptions& options) {
    if (word == "link") {
        if (options.to.link)
            return "--to link is given twice.";
        if (options.source == SyncOptions::Source::Link)
            return "--to link cannot lead the Link session it follows: it goes with --from midi "
                   "or --from os2l.";
        options.to.link = true;
        return {};
    }
    if (word == "midi" || word.startsWith("midi:")) {
        if (options.to.midiPort)
            return "--to midi is given twice.";
        const QString port = word.mid(5);
        if (word.size() > 4 && port.isEmpty())
            return "A JACK port must follow midi:, as in midi:system:midi_playback_1.";
        options.to.midiPort = port.toStdString();
        return {};
    }
    return "--to takes midi or link, not \"" + word.toStdString() + "\".";
}

} // namespace

ProgramDescription SyncCommandLine::description() {
    ProgramDescription d;
    d.name = "zrvsync";
    d.summary = "step the ZRV-1200 desk on the beats of DJ software's clock";
    d.synopsis = {"[--from link[:QUANTUM]] [--ahead MS] [--to midi[:PORT]]",
                  "--from midi[:PORT] [--note CHANNEL:NOTE] [--ahead MS] [--to midi[:PORT]] "
                  "[--to link]",
                  "--from os2l[:TCP-PORT] [--ahead MS] [--to midi[:PORT]] [--to link]"};
    d.description =
        "Follows the beat clock of DJ software or of another machine and sends each beat to\n"
        "the running ZRV-1200 Lighting Desk (zrvdesk), which steps its chase on it in audio\n"
        "mode 3. The beats are not detected from the sound: each is fired at the moment the\n"
        "clock gives it, on a precise timer, and may be fired early to make up for the\n"
        "lamps' own delay. When the clock stops, the beats stop; when it starts again, they\n"
        "start again on the downbeat. A clock that goes away is said once, and zrvsync\n"
        "waits for it to come back. Started from the menu (no terminal), a desk that is not\n"
        "running also comes as a desktop notification.\n"
        "\n"
        "Ableton Link joins the session on the local network (Ableton Live, Traktor,\n"
        "rekordbox, Serato and many apps). MIDI beat clock comes through the JACK API (on a\n"
        "PipeWire desktop, PipeWire's JACK serves it and bridges the hardware MIDI ports):\n"
        "24 clocks to the beat, Start, Stop, Continue and Song Position; without a clock,\n"
        "--note takes the note-ons of one note as the beats (Mixxx's \"MIDI for light\"\n"
        "mapping sends note 50 on channel 1 on each beat: --note 1:50). OS2L is VirtualDJ's\n"
        "protocol for lights: zrvsync serves it on a TCP port and announces it over DNS-SD\n"
        "where an Avahi daemon runs; VirtualDJ's setting os2lDirectIp can also name it.\n"
        "\n"
        "The clock can also be passed on: --to midi sends it as MIDI beat clock (for a\n"
        "laser, an effect unit or a drum machine), --to link leads an Ableton Link session\n"
        "with it (for visuals and other desks).";
    d.options = {
        {{"from"},
         "SOURCE",
         "the clock: link (QUANTUM beats to the bar, 4 unless\n"
         "given), midi (from the JACK port PORT, or from every\n"
         "hardware MIDI input), os2l (on TCP-PORT, 9996 unless\n"
         "given; 0 picks a free one); link unless given"},
        {{"note"},
         "CHANNEL:NOTE",
         "with midi: the note-ons of NOTE (0-127) on CHANNEL\n"
         "(1-16) are the beats, and the clock is not used"},
        {{"ahead"},
         "MS",
         "fire each beat MS milliseconds (0-500, fractions allowed)\n"
         "before its time, for the lamps' and interfaces' delay"},
        {{"to"},
         "DESTINATION",
         "pass the clock on: midi (MIDI beat clock to the JACK\n"
         "port PORT, or to every hardware MIDI output), link\n"
         "(lead the Ableton Link session); may be given twice"},
    };
    d.exitStatuses = {"0  stopped by a signal", "1  the clock could not be set up",
                      "2  a mistake on the command line"};
    d.seeAlso = "zrvdesk(1), zrvfollow(1), zrvparty(1), zrvbeat(1), jackd(1)";
    return d;
}

SyncCommandLine::Result SyncCommandLine::parse(const SettingsFile::Result& settings,
                                               const std::vector<std::string>& args) {
    return parseWithSettings(description(), {}, settings, args,
                             [](const std::vector<std::string>& words) {
                                 QStringList arguments{"zrvsync"};
                                 for (const auto& word : words)
                                     arguments << QString::fromStdString(word);
                                 return parse(arguments);
                             });
}

SyncCommandLine::Result SyncCommandLine::parse(const QStringList& arguments) {
    ProgramCommandLine cli(description());
    Result result;
    result.asked = cli.parseProgramArguments(arguments);
    if (!result.asked.error.empty() || result.asked.request != ProgramCommandLine::Request::Run)
        return result;
    SyncOptions& options = result.options;
    std::string& error = result.asked.error;
    const QCommandLineParser& words = cli.parser();
    if (!words.positionalArguments().isEmpty()) {
        error = "zrvsync takes no arguments besides its options.";
        return result;
    }
    if (words.isSet("from")) {
        error = readSource(words.value("from"), options);
        if (!error.empty())
            return result;
    }
    for (const QString& word : words.values("to")) {
        error = readDestination(word, options);
        if (!error.empty())
            return result;
    }
    if (words.isSet("note")) {
        const QStringList parts = words.value("note").split(':');
        const auto channel = parts.size() == 2 ? wholeNumber(parts[0], 1, 16) : std::nullopt;
        const auto note = parts.size() == 2 ? wholeNumber(parts[1], 0, 127) : std::nullopt;
        if (!channel || !note) {
            error = "--note takes a channel (1-16) and a note (0-127) as CHANNEL:NOTE, "
                    "not \"" +
                    words.value("note").toStdString() + "\".";
            return result;
        }
        if (options.source != SyncOptions::Source::Midi) {
            error = "--note goes with --from midi.";
            return result;
        }
        options.note = BeatNote{*channel, *note};
    }
    if (words.isSet("ahead")) {
        bool ok = false;
        const double ms = words.value("ahead").toDouble(&ok);
        if (!ok || !(ms >= 0.0 && ms <= 500.0)) {
            error = "--ahead takes milliseconds from 0 to 500, not \"" +
                    words.value("ahead").toStdString() + "\".";
            return result;
        }
        options.ahead = Micros(std::llround(ms * 1000.0));
    }
    return result;
}

} // namespace zrv
