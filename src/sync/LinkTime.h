#pragma once

#include <MonotonicTime.h>

#include <chrono>
#include <cstdint>
#include <ctime>

namespace zrv {

// Link keeps its time on CLOCK_MONOTONIC_RAW; ours is CLOCK_MONOTONIC. The two drift apart
// slowly (NTP slews only ours), so their distance is read anew each time a moment is carried.
class LinkTime {
public:
    // Reads both clocks, the raw one between two of ours.
    static LinkTime now() {
        const std::int64_t before = micros(CLOCK_MONOTONIC);
        const std::int64_t raw = micros(CLOCK_MONOTONIC_RAW);
        const std::int64_t after = micros(CLOCK_MONOTONIC);
        return fromReadings(before, raw, after);
    }
    // Three readings in microseconds: ours, the raw one, ours again. The raw moment is taken
    // to lie halfway between ours.
    static LinkTime fromReadings(std::int64_t before, std::int64_t raw, std::int64_t after) {
        return LinkTime(raw, (before + after) / 2 - raw);
    }

    std::chrono::microseconds raw() const { return std::chrono::microseconds(raw_); }
    MonoTime monotonic() const { return MonoTime(Micros(raw_ + toMonotonic_)); }
    MonoTime toMonotonic(std::chrono::microseconds raw) const {
        return MonoTime(Micros(raw.count() + toMonotonic_));
    }
    std::chrono::microseconds toRaw(MonoTime time) const {
        return std::chrono::microseconds(time.time_since_epoch().count() - toMonotonic_);
    }

private:
    LinkTime(std::int64_t raw, std::int64_t toMonotonic) : raw_(raw), toMonotonic_(toMonotonic) {}
    static std::int64_t micros(clockid_t clock) {
        timespec now{};
        ::clock_gettime(clock, &now);
        return std::int64_t(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
    }

    std::int64_t raw_;
    std::int64_t toMonotonic_;
};

} // namespace zrv
