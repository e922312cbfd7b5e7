#pragma once

#include "FuzzInput.h"

#include <BeatScheduler.h>
#include <MidiClockWriter.h>
#include <Timeline.h>
#include <VirtualClock.h>

#include <cmath>

namespace zrv::fuzz {

// What zrvsync does with the state of the clock it hears, on a virtual clock: fire the beats
// (the beat scheduler) and pass the clock on as MIDI clock (the writer, a period at a time).
class ClockFollowers {
public:
    ClockFollowers() = default;

    MonoTime now() const { return clock_.now(); }

    void follow(const ClockState& state) {
        expect(std::isfinite(state.timeline.bpm) && state.timeline.bpm > 0,
               "a clock's tempo is a positive number");
        state_ = state;
        scheduler_.follow(state);
    }

    // Lets time pass: the beats due fire, and the writer writes what falls in that stretch
    // (a JACK period is never empty).
    void advance(Micros time) {
        const MonoTime from = clock_.now();
        clock_.advance(time);
        const MonoTime to = clock_.now();
        if (to == from)
            return;
        MonoTime previous = from;
        writer_.write(state_, from, to, [&](MonoTime at, std::uint8_t) {
            expect(at >= previous && at < to,
                   "the writer's messages come in order, in the stretch");
            previous = at;
        });
    }

private:
    VirtualClock clock_;
    BeatScheduler scheduler_{clock_, Micros(600), [](const ScheduledBeat&) {}};
    MidiClockWriter writer_;
    ClockState state_;
};

} // namespace zrv::fuzz
