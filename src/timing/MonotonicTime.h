#pragma once

#include <cerrno>
#include <chrono>
#include <ctime>

namespace zrv {

using Millis = std::chrono::milliseconds;
using Micros = std::chrono::microseconds;

// A moment on the monotonic clock (CLOCK_MONOTONIC), to the microsecond: the time base of
// the timers, the frame pacing, the trace output and the benchmark tools. The virtual
// clock counts its moments from this clock's zero.
using MonoTime = std::chrono::time_point<std::chrono::steady_clock, Micros>;

inline MonoTime monotonicNow() {
    return std::chrono::time_point_cast<Micros>(std::chrono::steady_clock::now());
}

// Sleeps the calling thread until an absolute moment, so a series of sleeps does not drift.
inline void sleepUntil(MonoTime due) {
    const auto sinceZero = due.time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceZero);
    const timespec at{static_cast<time_t>(seconds.count()),
                      static_cast<long>(std::chrono::nanoseconds(sinceZero - seconds).count())};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

} // namespace zrv
