#pragma once

#include "ClockFit.h"
#include "Timeline.h"

#include <cstdint>
#include <optional>
#include <span>

namespace zrv {

// A note that marks each beat, for senders that send notes instead of a clock.
struct BeatNote {
    int channel = 1; // 1..16
    int note = 0;    // 0..127
};

// MIDI beat clock as it arrives, byte by byte with each byte's time: 24 clocks to the quarter
// note, Start (the next clock is the downbeat), Continue (the next clock is at the song
// position), Stop, Song Position Pointer. Clocks without a Start give a tempo but no beats.
// Clocks that come back after a silence count on from where they stopped: the count is of
// clocks, not of time, and only Start, Continue or a song position moves it otherwise.
// With a beat note, that note's note-ons are the beats instead, each at its own moment.
class MidiClockReader {
public:
    static constexpr int kClocksPerBeat = 24;

    explicit MidiClockReader(std::optional<BeatNote> beatNote = std::nullopt);

    // Bytes that arrived at one moment; a message may be split across calls.
    void feed(MonoTime arrival, std::span<const std::uint8_t> bytes);

    const ClockState& state() const { return state_; }
    // The tempo the clock ticks at (or the notes come at), once it is known.
    std::optional<double> bpm() const;
    // When the last clock or beat note came.
    std::optional<MonoTime> lastHeard() const { return lastHeard_; }

private:
    void realtime(MonoTime arrival, std::uint8_t status);
    void message(MonoTime arrival);
    void clock(MonoTime arrival);
    void noteOn(MonoTime arrival);
    void updateTimeline();

    std::optional<BeatNote> beatNote_;
    ClockState state_;
    ClockFit fit_;
    std::optional<MonoTime> lastHeard_;

    // The message being read.
    std::uint8_t status_ = 0; // 0: none (data bytes are dropped)
    std::uint8_t data_[2] = {0, 0};
    int have_ = 0;

    // The song, in clocks.
    std::int64_t position_ = 0;     // the position of the next clock
    bool startAtNextClock_ = false; // Start or Continue came, the next clock plays
    std::int64_t lastClock_ = 0;    // the position of the latest clock
    // Clocks that seem lost before the latest one (it came that many periods after the one
    // before); the next clock tells whether they were lost or the latest was only late.
    int maybeLost_ = 0;
    MonoTime latestArrival_{};

    // Beat notes.
    std::int64_t notes_ = 0;
    std::optional<MonoTime> lastNote_;
    std::optional<double> noteBpm_;
};

} // namespace zrv
