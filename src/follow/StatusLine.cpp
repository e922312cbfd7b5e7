#include "StatusLine.h"

#include <cstdio>
#include <unistd.h>

namespace zrv {

namespace {
constexpr auto kEvery = std::chrono::milliseconds(250);
} // namespace

StatusLine::StatusLine(int fd) : fd_(fd), terminal_(::isatty(fd) == 1) {}

void StatusLine::show(double bpm, std::int64_t beats, bool locked, int inBar) {
    const MonoTime now = monotonicNow();
    if (!terminal_ || now < next_)
        return;
    next_ = now + kEvery;
    char bar[24] = "";
    if (inBar > 0)
        std::snprintf(bar, sizeof bar, "  beat %d", inBar);
    char line[112];
    const int length =
        bpm > 0.0
            ? std::snprintf(line, sizeof line, "\r%5.1f BPM  %lld beats%s  %s\033[K", bpm,
                            static_cast<long long>(beats), bar, locked ? "locked" : "searching")
            : std::snprintf(line, sizeof line, "\r  --- BPM  %lld beats  searching\033[K",
                            static_cast<long long>(beats));
    [[maybe_unused]] const auto written = ::write(fd_, line, static_cast<std::size_t>(length));
    shown_ = true;
}

void StatusLine::finish() {
    if (shown_) [[maybe_unused]]
        const auto written = ::write(fd_, "\n", 1);
}

} // namespace zrv
