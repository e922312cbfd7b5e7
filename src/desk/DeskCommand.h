#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zrv {

// A button of the panel that is clicked (FLASH is held instead, see DeskCommand).
struct ClickControl {
    const char* component; // the widget's objectName, e.g. "Button24"
    const char* alias;     // the word a person types or maps, e.g. "blackout"
    const char* role;      // what a surface's documentation says of it
};

// Every clickable button, in the panel's tab order.
std::span<const ClickControl> clickControls();

// One thing a person does at the desk, whichever surface it comes from. Each runs through
// the handlers a click on the window runs (DeskControl carries it out).
struct DeskCommand {
    enum class Kind : std::uint8_t {
        Click,        // value: index into clickControls()
        FlashPress,   // FLASH held down
        FlashRelease, // FLASH let go
        Program,      // value 0..40: the program, as entered on the keypad
        Speed,        // value 0..9: the speed level, as entered on the keypad
        AudioMode,    // value 0..3: AUDIO "+" or "-" until the mode is reached
        Follow,       // lights on the beat: the state the party steps reach
        Beat,         // a beat, as the beat link delivers one
    };

    Kind kind = Kind::Beat;
    std::uint8_t value = 0;

    static DeskCommand click(std::size_t index) { return {Kind::Click, narrow(index)}; }
    // nullopt for a name that is no clickable button, by component name or alias.
    static std::optional<DeskCommand> clickOf(std::string_view name);
    static DeskCommand flash(bool down) { return {down ? Kind::FlashPress : Kind::FlashRelease}; }
    // n within 0..maxValue(kind); parse() is the way in for values from outside.
    static DeskCommand program(int n) { return valued(Kind::Program, n); }
    static DeskCommand speed(int n) { return valued(Kind::Speed, n); }
    static DeskCommand audioMode(int n) { return valued(Kind::AudioMode, n); }
    static DeskCommand follow() { return {Kind::Follow}; }
    static DeskCommand beat() { return {Kind::Beat}; }

    // The component a Click presses ("Button24"); FLASH is "Button25".
    std::string_view component() const;

    // The text form, one command per line: "press blackout", "press Button24",
    // "release flash", "program 7", "speed 5", "audio 3", "follow", "beat".
    std::string toText() const;

    struct Parsed;
    // Words are separated by blanks and not case-sensitive.
    static Parsed parse(std::string_view text);

    // The largest value each kind takes.
    static int maxValue(Kind kind);

    bool operator==(const DeskCommand&) const = default;

private:
    static DeskCommand valued(Kind kind, int n);
    static std::uint8_t narrow(std::size_t v) { return static_cast<std::uint8_t>(v); }
};

struct DeskCommand::Parsed {
    std::optional<DeskCommand> command;
    std::string error; // one sentence when command is empty
};

} // namespace zrv
