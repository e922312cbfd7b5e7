#pragma once

#include "Timeline.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zrv {

// Cuts what an OS2L sender writes into its JSON messages: whole {...} objects, whether they
// come one to a line, run together, or split across reads. Bytes between objects are noise
// and dropped.
class Os2lFramer {
public:
    static constexpr std::size_t kLongest = 64 * 1024;

    // Returns the messages completed by these bytes.
    std::vector<std::string> feed(std::string_view bytes);
    // An object longer than anything OS2L sends: the sender speaks something else.
    bool overflowed() const { return overflowed_; }
    // Bytes dropped between objects so far.
    std::size_t noise() const { return noise_; }

private:
    std::string object_;
    int depth_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
    bool overflowed_ = false;
    std::size_t noise_ = 0;
};

// One OS2L message as its sender meant it: a JSON object with a string "evt". Whatever else it
// says is only read for a beat.
struct Os2lMessage {
    std::string event;
    std::optional<double> bpm;
    std::optional<long long> pos;
    bool change = false;

    // Nothing for what is not OS2L (no JSON object, or no "evt" string).
    static std::optional<Os2lMessage> parse(std::string_view json);
};

// VirtualDJ's beat messages as a clock: each "beat" event is a beat at its arrival, with the
// song's beat number ("pos") and tempo ("bpm") when it gives them. While the beats come one
// after another, the next one is vouched for, so it can fire ahead of its message; a jump
// ("change", or a pos that is not the next) starts afresh.
class Os2lClock {
public:
    enum class Message { Beat, Other, Malformed };

    // One JSON message, arrived at `arrival`.
    Message take(MonoTime arrival, std::string_view json);
    // One message already read (never Malformed).
    Message take(MonoTime arrival, const Os2lMessage& message);
    // No sender any more: the beats stop.
    void lose();

    const ClockState& state() const { return state_; }
    std::optional<double> bpm() const { return bpm_; }

private:
    ClockState state_;
    std::optional<double> bpm_;
    bool bpmGiven_ = false; // the sender says its tempo: trust it over the gaps
    std::optional<long long> lastPos_;
    std::optional<MonoTime> lastArrival_;
    long long counted_ = 0;
};

} // namespace zrv
