#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zrv {

// A message for the desk beside the beat message, on the same endpoint: a command in the
// desk's text form ("press blackout", "program 7"), or a beat with the moment it falls on.
// On the wire: "ZRV" and a version byte, a kind byte, then the text or the due time as a
// little-endian signed 64-bit count of CLOCK_MONOTONIC microseconds. The first four bytes,
// read as a message number, are none that registration ever gives, so a control datagram is
// never taken for a window message.
struct ControlMessage {
    enum class Kind : std::uint8_t {
        Command = 'C',
        TimedBeat = 'T',
    };

    Kind kind = Kind::Command;
    std::string text;       // Command: printable ASCII, 1..kMaxText bytes
    std::int64_t dueUs = 0; // TimedBeat

    static constexpr std::array<std::byte, 4> kMagic{std::byte{'Z'}, std::byte{'R'}, std::byte{'V'},
                                                     std::byte{1}};
    static constexpr std::size_t kHeaderSize = kMagic.size() + 1;
    static constexpr std::size_t kMaxText = 200;
    static constexpr std::size_t kMaxWireSize = kHeaderSize + kMaxText;

    static ControlMessage command(std::string text) { return {Kind::Command, std::move(text), 0}; }
    static ControlMessage timedBeat(std::int64_t dueUs) { return {Kind::TimedBeat, {}, dueUs}; }

    std::vector<std::byte> toWire() const;
    // Whether a datagram claims to be a control message; fromWire says whether it is one.
    static bool isControl(std::span<const std::byte> bytes);
    static std::optional<ControlMessage> fromWire(std::span<const std::byte> bytes);

    bool operator==(const ControlMessage&) const = default;
};

} // namespace zrv
