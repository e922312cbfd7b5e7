#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zrv {

// One argument of an OSC message as the desk reads it. Integers of both widths are one
// kind, as are floats and doubles: tablet apps send 1.0 where a script sends 1.
// Other covers what no control of the desk takes (blobs, MIDI, time tags, ...).
struct OscOther {
    char type; // the OSC type tag
    bool operator==(const OscOther&) const = default;
};
// Nil and impulse ("bang"): a button pressed, without a value.
struct OscNoValue {
    bool operator==(const OscNoValue&) const = default;
};
using OscArgument = std::variant<std::int64_t, double, bool, std::string, OscNoValue, OscOther>;

struct OscMessage {
    std::string address;
    std::vector<OscArgument> arguments;

    bool operator==(const OscMessage&) const = default;
};

} // namespace zrv
