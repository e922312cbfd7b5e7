#pragma once

#include <chrono>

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

} // namespace zrv
