#include "MidiClockReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zrv {

namespace {

constexpr std::uint8_t kClock = 0xF8, kStart = 0xFA, kContinue = 0xFB, kStop = 0xFC;
constexpr std::uint8_t kSongPosition = 0xF2, kSysEx = 0xF0, kSysExEnd = 0xF7;
constexpr double kMinBpm = 20.0, kMaxBpm = 999.0;
// Beats run on this far past the latest clock: a sender that vanishes mid-song stops the beats
// within half a beat, not never.
constexpr double kClocksPastLatest = 12.0;
// More clocks missing in a row than this is a pause, not a loss.
constexpr int kMostLost = 6;

// Data bytes each status byte takes.
int dataBytes(std::uint8_t status) {
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 1;
    case 0xF0:
        switch (status) {
        case 0xF1:
        case 0xF3:
            return 1;
        case kSongPosition:
            return 2;
        default:
            return 0;
        }
    default:
        return 2;
    }
}

double clampBpm(double bpm) {
    return std::clamp(bpm, kMinBpm, kMaxBpm);
}

} // namespace

MidiClockReader::MidiClockReader(std::optional<BeatNote> beatNote) : beatNote_(beatNote) {}

std::optional<double> MidiClockReader::bpm() const {
    if (beatNote_)
        return noteBpm_;
    if (!fit_.ready())
        return std::nullopt;
    return clampBpm(60e6 / (fit_.periodMicros() * kClocksPerBeat));
}

void MidiClockReader::feed(MonoTime arrival, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        if (byte >= 0xF8) {
            realtime(arrival, byte); // may come between any two bytes
            continue;
        }
        if (byte & 0x80) {
            // A new status drops whatever message was half read.
            have_ = 0;
            status_ = byte == kSysExEnd ? 0 : byte;
            if (status_ != kSysEx && status_ != 0 && dataBytes(status_) == 0) {
                message(arrival);
                if (status_ >= 0xF0)
                    status_ = 0;
            }
            continue;
        }
        if (status_ == 0 || status_ == kSysEx)
            continue; // data without a status: noise from a half-heard stream
        data_[have_++] = byte;
        if (have_ == dataBytes(status_)) {
            message(arrival);
            have_ = 0;
            if (status_ >= 0xF0)
                status_ = 0; // system messages have no running status
        }
    }
}

void MidiClockReader::realtime(MonoTime arrival, std::uint8_t status) {
    if (beatNote_)
        return;
    switch (status) {
    case kClock:
        clock(arrival);
        break;
    case kStart:
        position_ = 0;
        startAtNextClock_ = true;
        state_.playing = false;
        break;
    case kContinue:
        startAtNextClock_ = true;
        state_.playing = false;
        break;
    case kStop:
        startAtNextClock_ = false;
        state_.playing = false;
        break;
    default:
        break;
    }
}

void MidiClockReader::message(MonoTime arrival) {
    const std::uint8_t kind = status_ & 0xF0;
    if (status_ == kSongPosition) {
        // Sixteenth notes, six clocks each; only meant while stopped.
        if (!state_.playing)
            position_ = (std::int64_t(data_[1]) << 7 | data_[0]) * 6;
        return;
    }
    if (!beatNote_ || kind != 0x90 || (status_ & 0x0F) != beatNote_->channel - 1)
        return;
    if (data_[0] == beatNote_->note && data_[1] > 0)
        noteOn(arrival);
}

void MidiClockReader::clock(MonoTime arrival) {
    lastHeard_ = arrival;
    const bool starting = startAtNextClock_;
    if (maybeLost_ > 0 && !starting && fit_.ready()) {
        // A lost clock leaves a gap and then the clocks go on a period apart; a late one
        // comes close before the next. Lost ones are counted, or every beat after them
        // would come that many clocks late.
        const double since = double((arrival - latestArrival_).count());
        if (since > 0.6 * fit_.periodMicros()) {
            fit_.moveLatest(maybeLost_);
            if (state_.playing) {
                lastClock_ += maybeLost_;
                position_ += maybeLost_;
            }
        }
    }
    maybeLost_ = 0;
    latestArrival_ = arrival;
    fit_.add(arrival);
    if (const auto steps = fit_.stepsOfLatest();
        !starting && steps && *steps > 1 && *steps <= kMostLost + 1)
        maybeLost_ = *steps - 1;
    if (startAtNextClock_) {
        startAtNextClock_ = false;
        state_.playing = true;
        ++state_.starts;
        state_.startBeat = std::ceil(double(position_) / kClocksPerBeat);
    }
    lastClock_ = position_;
    if (state_.playing)
        ++position_;
    updateTimeline();
}

void MidiClockReader::updateTimeline() {
    Timeline& timeline = state_.timeline;
    if (const auto tempo = bpm())
        timeline.bpm = *tempo;
    timeline.anchorBeat = double(lastClock_) / kClocksPerBeat;
    timeline.anchorTime = fit_.fittedLatest();
    state_.endBeat = (double(lastClock_) + kClocksPastLatest) / kClocksPerBeat;
}

void MidiClockReader::noteOn(MonoTime arrival) {
    lastHeard_ = arrival;
    if (lastNote_) {
        const double gap = double((arrival - *lastNote_).count());
        if (gap > 0) {
            const double bpm = 60e6 / gap;
            if (bpm >= kMinBpm && bpm <= kMaxBpm)
                noteBpm_ = noteBpm_ ? 0.75 * *noteBpm_ + 0.25 * bpm : bpm;
        }
    }
    lastNote_ = arrival;
    // Each note is a beat of its own, fired as it comes and never guessed ahead.
    const auto beat = double(notes_++);
    state_.playing = true;
    state_.timeline.bpm = noteBpm_.value_or(120.0);
    state_.timeline.anchorBeat = beat;
    state_.timeline.anchorTime = arrival;
    state_.startBeat = beat;
    state_.endBeat = beat;
    ++state_.starts;
}

} // namespace zrv
