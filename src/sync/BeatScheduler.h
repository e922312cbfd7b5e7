#pragma once

#include "Timeline.h"

#include <Scheduler.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zrv {

struct ScheduledBeat {
    std::int64_t number = 0; // the clock's own beat number
    MonoTime time{};         // when the clock says the beat is
    int beatInBar = 0;       // 0: the downbeat
};

// Fires every whole beat of a playing clock, `ahead` before the clock's moment for it, on one
// alarm re-armed whenever the clock says something new. Each beat fires at most once, however
// the timeline moves; a beat whose moment passed more than a quarter beat ago is let go rather
// than fired late; a stop silences it, and a start begins again at the clock's start beat.
class BeatScheduler {
public:
    using BeatHandler = std::function<void(const ScheduledBeat&)>;

    BeatScheduler(Scheduler& scheduler, Micros ahead, BeatHandler onBeat);

    // Call whenever the clock's state may have changed; cheap when it did not.
    void follow(const ClockState& clock);

    // The beat the alarm waits for, if one.
    std::optional<ScheduledBeat> pending() const;

private:
    void arm();
    void fire();

    Scheduler& scheduler_;
    const Micros ahead_;
    BeatHandler onBeat_;
    std::unique_ptr<Alarm> alarm_;
    ClockState clock_;
    bool armed_ = false;
    std::int64_t next_ = 0;
    std::optional<std::int64_t> lastFired_;
    MonoTime lastFireTime_{};
};

} // namespace zrv
