#pragma once

#include "DeskCommand.h"
#include "MidiEvent.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zrv {

// What a control of the controller does at the desk.
struct MidiBinding {
    enum class Action : std::uint8_t {
        Press,  // note-on, or a controller rising past the middle: the command
        Hold,   // FLASH while the note (or the controller past the middle) is held
        Toggle, // FLASH on at one touch, off at the next
        Fader,  // a controller's 0..127 scaled to low..high of the command's kind
    };
    MidiControl control;
    Action action = Action::Press;
    DeskCommand command; // Fader: its kind; Hold, Toggle: FLASH's press
    int low = 0, high = 0;
    std::size_t line = 0; // where the map's text says it; 0 for one made otherwise
};

// A LED of the controller that shows a lamp or a display of the panel.
struct LedBinding {
    enum class Shows : std::uint8_t { Lamp, Program, Speed, AudioMode };
    Shows shows = Shows::Lamp;
    std::string component; // the lamp, or the display the number is read from
    int number = 0;        // Program, Speed, AudioMode: lit while the display shows it
    MidiControl control;   // sent as note-on or controller change
    std::uint8_t on = 127, off = 0;
    std::size_t line = 0;
};

// One controller's map, as a map file or a built-in map says it. A value type.
struct MidiMap {
    std::string name;  // how sentences call it: the file, or the built-in map's name
    std::string match; // a part of the port names it is for; empty: any port
    std::vector<std::vector<std::uint8_t>> connectMessages; // sent first, e.g. a mode switch
    std::vector<std::vector<std::uint8_t>> releaseMessages; // sent last, LEDs dark
    std::vector<MidiBinding> bindings;
    std::vector<LedBinding> leds;

    const MidiBinding* find(const MidiControl& control) const;
    // Whether a port of that name is one this map is for.
    bool matches(std::string_view portName) const;
};

// Reads a map file: one statement a line, '#' to the end of a line a comment.
//   match TEXT...                      the ports the map is for: a part of their name
//   connect HEX...                     bytes sent when the desk takes the controller
//   release HEX...                     bytes sent when it lets go, after the LEDs are dark
//   note|cc CH:N press COMMAND         the command on note-on (a controller: past 63)
//   note|cc CH:N hold flash            FLASH while held
//   note|cc CH:N toggle flash          FLASH on at one touch, off at the next
//   cc CH:N fader speed|program|audio [LOW HIGH]   0..127 scaled to LOW..HIGH
//   led LAMP note|cc CH:N ON [OFF]     the LED at ON while the lamp is lit, else OFF
//   led program|speed|audio N note|cc CH:N ON [OFF]   ... while the display shows N
// The first mistake is the answer: one sentence naming the line.
class MidiMapFile {
public:
    struct Result {
        std::optional<MidiMap> map;
        std::string error;
    };

    static Result read(const std::string& path);
    // name is how the sentences call the text.
    static Result parse(std::string_view text, const std::string& name);

    // The line a binding is written as, e.g. "note 1:56 press blackout".
    static std::string lineOf(const MidiBinding& binding);
    // The text with the binding in it: in place of the line that maps the same control,
    // or added at the end.
    static std::string withBinding(std::string_view text, const MidiBinding& binding);
};

// The maps the desk knows by name.
struct BuiltinMidiMap {
    const char* name;  // what --midi-map takes
    const char* title; // the controller, for people
    const char* text;  // in the map file's own words
};
const std::vector<BuiltinMidiMap>& builtinMidiMaps();
const BuiltinMidiMap* findBuiltinMidiMap(std::string_view name);

} // namespace zrv
