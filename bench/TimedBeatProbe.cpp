// Sends the running desk timed beats or commands, and prints on stdout, one a line, the
// CLOCK_MONOTONIC microseconds each is meant to reach the port at: a timed beat's due time,
// or a command's moment of sending. bench/timed_beats.sh pairs them with the port trace.
//   timed_beat_probe timed COUNT INTERVAL_MS AHEAD_MS
//   timed_beat_probe command COUNT INTERVAL_MS

#include "DeskBeatSender.h"

#include <MonotonicTime.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

long long us(zrv::MonoTime t) {
    return static_cast<long long>(t.time_since_epoch().count());
}

} // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if ((what != "timed" || argc != 5) && (what != "command" || argc != 4)) {
        std::fprintf(stderr, "usage: timed_beat_probe timed COUNT INTERVAL_MS AHEAD_MS\n"
                             "       timed_beat_probe command COUNT INTERVAL_MS\n");
        return 2;
    }
    const int count = std::atoi(argv[2]);
    const zrv::Millis interval{std::atoi(argv[3])};
    const zrv::Micros ahead{what == "timed" ? std::atoi(argv[4]) * 1000 : 0};

    const zrv::DeskCommandSender commands;
    if (commands.send("follow") != zrv::DeskCommandSender::Outcome::Sent) {
        std::fprintf(stderr, "timed_beat_probe: no desk took \"follow\".\n");
        return 1;
    }
    zrv::DeskBeatSender beats(zrv::Millis{500});
    const zrv::MonoTime start = zrv::monotonicNow() + zrv::Millis{300};
    for (int i = 0; i < count; ++i) {
        const zrv::MonoTime due = start + interval * i;
        bool sent = false;
        if (what == "timed") {
            zrv::sleepUntil(due - ahead);
            sent = beats.sendTimed(due) == zrv::DeskBeatSender::Outcome::Sent;
            std::printf("%lld\n", us(due));
        } else {
            zrv::sleepUntil(due);
            const zrv::MonoTime at = zrv::monotonicNow();
            sent = commands.send("beat") == zrv::DeskCommandSender::Outcome::Sent;
            std::printf("%lld\n", us(at));
        }
        if (!sent) {
            std::fprintf(stderr, "timed_beat_probe: the desk took nothing at %d.\n", i);
            return 1;
        }
    }
    return 0;
}
