// zrvbeat: sends beats to the desk exactly as the plug-in does, for tests and benchmarks.

#include "DeskBeatSender.h"
#include "LinkNames.h"
#include "ZrvbeatOptions.h"

#include <MonotonicTime.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <span>

namespace {

constexpr auto kDeskTimeout = std::chrono::milliseconds(1000);

int noDesk() {
    std::fprintf(stderr, "zrvbeat: no %s window is running.\n", zrv::kControllerWindowTitle);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const auto parsed = zrv::ZrvbeatOptions::parse(std::span<char* const>(argv + 1, argc - 1));
    const zrv::ProgramCommandLine cli(zrv::ZrvbeatOptions::description());
    if (const int status = cli.answer(parsed.asked, ZRV_VERSION); status >= 0) {
        return status;
    }
    const auto& options = parsed.options;

    // Unlike the plug-in we may wait, so a burst is never cut short by a full queue.
    zrv::DeskBeatSender desk(kDeskTimeout);
    if (options.count == 0) {
        return zrv::DeskBeatSender::deskRunning() ? 0 : noDesk();
    }
    const zrv::MonoTime start = zrv::monotonicNow();
    for (std::uint32_t beat = 0; beat < options.count; ++beat) {
        if (beat > 0 && options.intervalMs > 0) {
            zrv::sleepUntil(start +
                            zrv::Millis{static_cast<std::int64_t>(beat) * options.intervalMs});
        }
        // Taken before the send: the sender keeps the desk's socket, so the send itself is the
        // post, and a stamp after it would hide the time the datagram takes.
        const std::int64_t sentAt = zrv::monotonicNow().time_since_epoch().count();
        const auto outcome = desk.send();
        if (outcome == zrv::DeskBeatSender::Outcome::NoDesk) {
            return noDesk();
        }
        if (outcome == zrv::DeskBeatSender::Outcome::NotTaken) {
            std::fprintf(stderr, "zrvbeat: the %s took no beat for %lld ms; beat %u was lost.\n",
                         zrv::kControllerWindowTitle, static_cast<long long>(kDeskTimeout.count()),
                         beat + 1);
            return 1;
        }
        if (options.printTime) {
            std::printf("%lld\n", static_cast<long long>(sentAt));
            std::fflush(stdout);
        }
    }
    return 0;
}
