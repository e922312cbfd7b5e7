#pragma once

#include "Timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zrv {

// Turns a clock's state into MIDI beat clock, one stretch of time after another (a JACK
// period at a time): 24 clocks to the beat at the timeline's moments, Start just before the
// first clock of a start, Stop when the clock stops. A receiver counts its song from our
// Start, so each start begins on a downbeat. Clocks are numbered, so a timeline that moves
// back (a slower tempo, a phase nudge) repeats none, and one that jumps ahead skips none
// that are less than a quarter beat late.
class MidiClockWriter {
public:
    static constexpr int kClocksPerBeat = 24;
    static constexpr std::uint8_t kClock = 0xF8;
    static constexpr std::uint8_t kStart = 0xFA;
    static constexpr std::uint8_t kStop = 0xFC;

    // Calls emit(MonoTime, std::uint8_t) for each message within [from, to), in order; a
    // message that is due already is given the moment `from`. Allocates nothing.
    template <typename Emit>
    void write(const ClockState& clock, MonoTime from, MonoTime to, Emit&& emit) {
        if (!clock.playing) {
            if (playing_)
                emit(from, kStop);
            playing_ = false;
            return;
        }
        if (!playing_ || clock.starts != starts_)
            begin(clock, from, emit);
        const Timeline& line = clock.timeline;
        for (;;) {
            const double beat = double(next_) / kClocksPerBeat;
            if (beat > clock.endBeat)
                return;
            const MonoTime due = line.timeAt(beat);
            if (due >= to)
                return;
            if (due < from && from - due > Micros(std::llround(line.beatPeriodMicros() / 4))) {
                // Far behind (the timeline jumped): on from the clock now due.
                next_ = std::max(next_ + 1,
                                 std::int64_t(std::ceil(line.beatAt(from) * kClocksPerBeat)));
                continue;
            }
            const MonoTime at = std::max(due, from);
            if (startPending_) {
                emit(at, kStart);
                startPending_ = false;
            }
            emit(at, kClock);
            ++next_;
        }
    }

private:
    template <typename Emit> void begin(const ClockState& clock, MonoTime from, Emit& emit) {
        if (playing_)
            emit(from, kStop); // a jump to another place: the receiver starts over with us
        playing_ = true;
        starts_ = clock.starts;
        startPending_ = true;
        // The start beat, or the first downbeat to come if that has passed.
        const double bar = std::max(1, clock.beatsPerBar);
        const double now = clock.timeline.beatAt(from);
        double first = clock.startBeat;
        if (first < now - 1e-9)
            first = clock.startBeat + std::ceil((now - clock.startBeat) / bar - 1e-9) * bar;
        next_ = std::llround(first * kClocksPerBeat);
    }

    bool playing_ = false;
    bool startPending_ = false;
    std::uint64_t starts_ = 0;
    std::int64_t next_ = 0; // the number of the next clock, 24 to the beat
};

} // namespace zrv
