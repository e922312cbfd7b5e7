#include "DeskCommandLine.h"

namespace zrv {

DeskCommandLine DeskCommandLine::parse(const std::vector<std::string>& args) {
    DeskCommandLine result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            result.help = true;
        } else if (arg == "--version") {
            result.version = true;
        } else if (arg == "--output") {
            if (i + 1 == args.size()) {
                result.error = "--output needs a value";
                return result;
            }
            result.output = args[++i];
        } else if (arg.rfind("--output=", 0) == 0) {
            result.output = arg.substr(9);
        } else {
            result.error = "unknown option '" + arg + "'";
            return result;
        }
    }
    return result;
}

const char* DeskCommandLine::usage() {
    return "Usage: zrvdesk [--output parport[:DEVICE] | none | trace:PATH] [--help] [--version]\n"
           "\n"
           "The ZRV-1200 lighting desk: eight light channels on the parallel port.\n"
           "\n"
           "  --output parport         drive /dev/parport0 (the default when it can be used)\n"
           "  --output parport:DEVICE  drive another ppdev device, e.g. /dev/parport1\n"
           "  --output none            no lights, only the output monitor on the panel\n"
           "  --output trace:PATH      append '<monotonic us> <port> <value>' per write to PATH\n"
           "  --help                   show this text\n"
           "  --version                show the version\n"
           "\n"
           "Beats from vis_ketra (or zrvbeat) reach the desk while its window is open.\n";
}

} // namespace zrv
