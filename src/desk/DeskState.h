#pragma once

#include <cstdint>

namespace zrv {

// What a received beat does. Every beat also toggles the AUDIO lamp; the number is
// what the AUDIO display shows.
enum class AudioMode : std::uint8_t {
    BlinkOnly = 0,       // nothing else
    ToggleInvert = 1,    // toggles the inversion (LED3)
    ToggleDirection = 2, // toggles the running direction (LED4)
    StepChase = 3,       // steps the chase in place of the stopped step timer
};

// What the numeric keys currently set.
enum class KeypadTarget : std::uint8_t {
    Speed = 0,   // one digit is the speed level (Button1)
    Program = 1, // two digits are the program number (Button2)
};

// The controller's variables. Invert, reverse and blackout are not here: the
// lamps LED3, LED4 and LED5 hold them (Panel::invertLamp(), reverseLamp(), blackoutLamp()).
struct DeskState {
    std::uint8_t speedLevel = 0;     // 0..9; 0 stops the step timer
    std::uint8_t programNo = 0;      // 0..40
    std::uint8_t stepIndex = 1;      // 1..18 after a tick; 0 = restart forwards
    std::uint8_t invertCycle = 0;    // 0..9 wraps between automatic inversions
    std::uint8_t directionCycle = 0; // 0..9 wraps between automatic reversals
    std::uint8_t invertWraps = 0;
    std::uint8_t directionWraps = 0;
    KeypadTarget keypadTarget = KeypadTarget::Speed;
    bool digitPending = false;
    std::uint8_t firstDigit = 0;
    bool switchPending = false;
    std::uint8_t outputByte = 0;
    AudioMode audioMode = AudioMode::BlinkOnly;
    bool sweepUp = false;
    bool flashPhase = false;
};

} // namespace zrv
