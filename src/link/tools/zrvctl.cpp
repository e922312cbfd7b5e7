// zrvctl: one command to the desk, from a script, a foot switch or another program.

#include "DeskBeatSender.h"
#include "LinkNames.h"
#include "ZrvctlOptions.h"

#include <MonotonicTime.h>

#include <cstdio>
#include <span>

int main(int argc, char** argv) {
    const auto parsed = zrv::ZrvctlOptions::parse(std::span<char* const>(argv + 1, argc - 1));
    const zrv::ProgramCommandLine cli(zrv::ZrvctlOptions::description());
    if (const int status = cli.answer(parsed.asked, ZRV_VERSION); status >= 0)
        return status;
    const auto& options = parsed.options;

    using Outcome = zrv::DeskBeatSender::Outcome;
    Outcome outcome = Outcome::NoDesk;
    if (options.inMs) {
        zrv::DeskBeatSender beats(std::chrono::milliseconds{500});
        outcome = beats.sendTimed(zrv::monotonicNow() + zrv::Millis{*options.inMs});
    } else {
        outcome = zrv::DeskCommandSender().send(options.command);
    }
    switch (outcome) {
    case Outcome::Sent:
        return 0;
    case Outcome::NoDesk:
        std::fprintf(stderr, "zrvctl: no %s window is running.\n", zrv::kControllerWindowTitle);
        return 1;
    case Outcome::NotTaken:
        std::fprintf(stderr, "zrvctl: the %s took nothing for half a second; \"%s\" was lost.\n",
                     zrv::kControllerWindowTitle, options.command.c_str());
        return 1;
    }
    return 1;
}
