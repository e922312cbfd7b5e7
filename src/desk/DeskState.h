#pragma once

#include <cstdint>

namespace zrv {

// The controller's variables. Invert, reverse and blackout are not here: the
// lamps LED3, LED4 and LED5 hold them.
struct DeskState {
    std::uint8_t speedLevel = 0;     // 0..9; 0 stops the step timer
    std::uint8_t programNo = 0;      // 0..40
    std::uint8_t stepIndex = 1;      // 1..18 after a tick; 0 = restart forwards
    std::uint8_t invertCycle = 0;    // 0..9 wraps between automatic inversions
    std::uint8_t directionCycle = 0; // 0..9 wraps between automatic reversals
    std::uint8_t invertWraps = 0;
    std::uint8_t directionWraps = 0;
    std::uint8_t keypadTarget = 0; // 0 speed, 1 program
    bool digitPending = false;
    std::uint8_t firstDigit = 0;
    bool switchPending = false;
    std::uint8_t outputByte = 0;
    std::uint8_t audioMode = 0; // 0..3, what a beat does
    bool sweepUp = false;
    bool flashPhase = false;
};

} // namespace zrv
