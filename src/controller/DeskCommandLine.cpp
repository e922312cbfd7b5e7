#include "DeskCommandLine.h"

#include "DeskManual.h"

namespace zrv {

ProgramDescription DeskCommandLine::description() {
    ProgramDescription d;
    d.name = "zrvdesk";
    d.summary = "the ZRV-1200 party lighting desk";
    d.synopsis = {"[--output parport[:DEVICE] | none | trace:PATH | ola[:UNIVERSE[:CHANNEL]]]..."};
    d.description =
        "The lighting desk: one window drawn as the front panel of a desk drives eight on/off\n"
        "light channels through the parallel port: 40 chase programs (and a dark program 00),\n"
        "ten speeds, an automatic speed sweep and program switch, invert and reverse, BLACK OUT,\n"
        "FLASH and four audio modes that make the lights follow the beats of vis_ketra (in\n"
        "vishost), zrvfollow or zrvbeat; zrvparty starts the desk together with one of them.\n"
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
         "                 through olad"},
    };
    d.exitStatuses = {"0  the window was closed", "1  no display to open the window on",
                      "2  a mistake on the command line"};
    d.seeAlso = "vishost(1), zrvfollow(1), zrvparty(1), zrvbeat(1)";
    d.manualSections = deskManualSections();
    return d;
}

DeskCommandLine DeskCommandLine::parse(const std::vector<std::string>& args) {
    ProgramCommandLine cli(description());
    const auto parsed = cli.parse(args);
    DeskCommandLine result;
    result.error = parsed.error;
    result.help = parsed.request == ProgramCommandLine::Request::Help;
    result.version = parsed.request == ProgramCommandLine::Request::Version;
    result.manPage = parsed.request == ProgramCommandLine::Request::ManPage;
    if (!result.error.empty())
        return result;
    if (!cli.parser().positionalArguments().isEmpty()) {
        result.error = "unexpected argument '" +
                       cli.parser().positionalArguments().front().toStdString() +
                       "'; the desk takes options only.";
        return result;
    }
    for (const QString& value : cli.parser().values("output"))
        result.outputs.push_back(value.toStdString());
    return result;
}

int DeskCommandLine::answer(const DeskCommandLine& options) {
    ProgramCommandLine::Parsed parsed;
    parsed.error = options.error;
    if (options.help)
        parsed.request = ProgramCommandLine::Request::Help;
    else if (options.version)
        parsed.request = ProgramCommandLine::Request::Version;
    else if (options.manPage)
        parsed.request = ProgramCommandLine::Request::ManPage;
    return ProgramCommandLine(description()).answer(parsed, ZRV_VERSION);
}

} // namespace zrv
