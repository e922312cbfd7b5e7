#include "DeskCommandLine.h"

#include "DeskManual.h"
#include "ProgramSettings.h"

namespace zrv {

ProgramDescription DeskCommandLine::description() {
    ProgramDescription d;
    d.name = "zrvdesk";
    d.summary = "the ZRV-1200 party lighting desk";
    d.synopsis = {"[--verbose] [--output parport[:DEVICE] | none | trace:PATH | "
                  "ola[:UNIVERSE[:CHANNEL]]]... [--patch FILE] [--osc [ADDR:]PORT] "
                  "[--midi [PORT]] [--midi-map FILE|NAME] [--midi-learn] [--remote [ADDR:]PORT] "
                  "[--start COMMAND]..."};
    d.description =
        "The lighting desk: one window drawn as the front panel of a desk drives eight on/off\n"
        "light channels through the parallel port: 40 chase programs (and a dark program 00),\n"
        "ten speeds, an automatic speed sweep and program switch, invert and reverse, BLACK OUT,\n"
        "FLASH and four audio modes that make the lights follow the beats of vis_ketra (in\n"
        "vishost), zrvfollow, zrvsync or zrvbeat; zrvparty starts the desk together with one\n"
        "of them.\n"
        "\n"
        "When the port cannot be used the desk says once why and runs with the output monitor\n"
        "on its panel only. Closing the window, Ctrl-C, SIGTERM and SIGHUP put the lights out\n"
        "first and end the program half a second later.";
    d.options = {
        {{"output"},
         "BACKEND",
         "where the lights go, several times for several at once; without it\n"
         "/dev/parport0:\n"
         "parport          the first parallel port, /dev/parport0\n"
         "parport:DEVICE   another ppdev device, e.g. /dev/parport1\n"
         "none             no lights, only the output monitor\n"
         "trace:PATH       append '<monotonic us> 888 <value>' per write to PATH\n"
         "ola[:U[:C]]      DMX slots C..C+7 (default 1) of OLA universe U (default 1)\n"
         "                 through olad; with --patch, the slots of the patch"},
        {{"patch"},
         "FILE",
         "the fixture patch of --output ola: for each light channel the DMX slots\n"
         "it sets and their values lit and dark, fixtures by layout and colour,\n"
         "slots held always (see the examples in /usr/share/doc/zrv1200/examples)"},
        {{"osc"},
         "[ADDR:]PORT",
         "play the desk over OSC (UDP) from tablet apps and scripts, and send\n"
         "its lamps and displays to those that subscribe (see OSC in zrvdesk(1)):\n"
         "PORT             on 127.0.0.1, this machine only, e.g. 9000\n"
         "ADDR:PORT        on the address ADDR of this machine (0.0.0.0: all of\n"
         "                 them), for a tablet on the network; OSC has no password,\n"
         "                 so anyone who reaches the port plays the lights"},
        {{"midi"},
         "",
         "play the desk from MIDI controllers (ALSA sequencer or JACK):\n"
         "every one a map fits, or those whose port name contains\n"
         "PORT; their LEDs show the desk (see MIDI controllers below)",
         "    --midi [PORT]"},
        {{"midi-map"},
         "FILE|NAME",
         "the map of --midi: a map file, or apc-mini-mk2,\n"
         "launchpad-mini-mk3 or nanokontrol2; without it your own\n"
         "map file if there is one, then the built-in maps"},
        {{"midi-learn"},
         "",
         "with --midi: click a control on the window, touch the\n"
         "controller's, and the line goes into your map file"},
        {{"remote"},
         "[ADDR:]PORT",
         "serve the panel as a page for phones and tablets, behind an access\n"
         "code (see Open the remote on your phone below):\n"
         "PORT             on 127.0.0.1, this machine only, e.g. 8080\n"
         "ADDR:PORT        on the address ADDR of this machine; 0.0.0.0:8080 for\n"
         "                 the phones on the network"},
        {{"start"},
         "COMMAND",
         "once the panel is up, do COMMAND as if it came from a surface;\n"
         "several times for several, in order. \"follow\" puts the lights on\n"
         "the beat (a program, speed 0, audio mode 3); \"program N\" (0-40),\n"
         "\"speed N\" (0-9), \"audio N\" (0-3) and \"press BUTTON\" (as\n"
         "zrvctl names it) set one thing; without it the desk starts dark"},
        {{"verbose"},
         "",
         "also tell how the step timer is scheduled, what OSC clients do,\nwhich MIDI controllers "
         "are taken and which phones come and go"},
    };
    d.exitStatuses = {"0  the window was closed",
                      "1  no display, a trace that cannot be written or a bad ZRV_OLA_RPC_PORT",
                      "2  a mistake on the command line, in the patch file or in the MIDI map"};
    d.seeAlso = "vishost(1), zrvfollow(1), zrvsync(1), zrvparty(1), zrvbeat(1), zrvctl(1)";
    d.manualSections = deskManualSections();
    return d;
}

DeskCommandLine::Result DeskCommandLine::parse(const SettingsFile::Result& settings,
                                               const std::vector<std::string>& args) {
    return parseWithSettings(description(), {}, settings, args,
                             [](const std::vector<std::string>& words) { return parse(words); });
}

DeskCommandLine::Result DeskCommandLine::parse(const std::vector<std::string>& args) {
    // --midi takes its port as the next word, or after "=": the desk has no other words.
    std::vector<std::string> words;
    std::string midiPort;
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (args[k].rfind("--midi=", 0) == 0) {
            midiPort = args[k].substr(7);
            words.push_back("--midi");
        } else if (args[k] == "--midi" && k + 1 < args.size() && !args[k + 1].empty() &&
                   args[k + 1][0] != '-') {
            midiPort = args[++k];
            words.push_back("--midi");
        } else {
            words.push_back(args[k]);
        }
    }
    ProgramCommandLine cli(description());
    Result result;
    result.asked = cli.parse(words);
    if (!result.asked.error.empty())
        return result;
    if (!cli.parser().positionalArguments().isEmpty()) {
        result.asked.error = "unexpected argument '" +
                             cli.parser().positionalArguments().front().toStdString() +
                             "'; the desk takes options only.";
        return result;
    }
    result.options.verbose = cli.parser().isSet("verbose");
    for (const QString& value : cli.parser().values("output"))
        result.options.outputs.push_back(value.toStdString());
    result.options.patch = cli.parser().value("patch").toStdString();
    if (cli.parser().isSet("osc")) {
        auto osc = OscEndpoint::parse(cli.parser().value("osc").toStdString());
        if (!osc.endpoint) {
            result.asked.error = osc.error;
            return result;
        }
        result.options.osc = osc.endpoint;
    }
    if (cli.parser().isSet("remote")) {
        auto remote = RemoteEndpoint::parse(cli.parser().value("remote").toStdString());
        if (!remote.endpoint) {
            result.asked.error = remote.error;
            return result;
        }
        result.options.remote = remote.endpoint;
    }
    result.options.midiLearn = cli.parser().isSet("midi-learn");
    result.options.midiMap = cli.parser().value("midi-map").toStdString();
    result.options.midi =
        cli.parser().isSet("midi") || result.options.midiLearn || !result.options.midiMap.empty();
    result.options.midiPort = midiPort;
    for (const QString& value : cli.parser().values("start")) {
        const auto command = DeskCommand::parse(value.toStdString());
        // A beat or a held FLASH means something only in its moment, not at the start.
        const auto kind = command.command ? command.command->kind : DeskCommand::Kind::Beat;
        const bool momentary = kind == DeskCommand::Kind::Beat ||
                               kind == DeskCommand::Kind::FlashPress ||
                               kind == DeskCommand::Kind::FlashRelease;
        if (momentary) {
            result.asked.error = "--start takes follow, program N, speed N, audio N or press "
                                 "BUTTON, not \"" +
                                 value.toStdString() + "\".";
            return result;
        }
        result.options.start.push_back(*command.command);
    }
    return result;
}

} // namespace zrv
