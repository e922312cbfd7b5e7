#pragma once

#include "DeskState.h"
#include "MessageLoop.h"
#include "OutputPort.h"
#include "Panel.h"
#include "ProgramTables.h"
#include "Timer.h"

#include <cstdint>
#include <memory>

namespace zrv {

// The lighting desk without its window: state, program tables, the four timers and
// every handler, named after the control or timer that fires it. A window forwards
// its events here and mirrors panel(). Threads: the desk's user-interface thread only, for
// every member; its timers tick there too, so it takes no locks.
class Desk {
public:
    // Step timer intervals for speed levels 1..9 (level 0 stops the timer).
    static constexpr int kSpeedIntervalsMs[10] = {0, 1000, 667, 500, 333, 222, 166, 125, 80, 60};

    // Creates the timers in their designed state and runs FormCreate.
    Desk(OutputPort& port, TimerFactory& timers, MessageLoop& loop, std::uint32_t beatMessage);
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    const DeskState& state() const { return state_; }
    const ProgramTables& tables() const { return tables_; }
    Panel& panel() { return panel_; }
    const Panel& panel() const { return panel_; }
    const Timer& zrvTimer() const { return *zrvTimer_; }
    const Timer& switchtimer() const { return *switchtimer_; }
    const Timer& autospeed() const { return *autospeed_; }
    const Timer& FlashTimer() const { return *FlashTimer_; }
    std::uint32_t beatMessage() const { return beatMessage_; }
    bool closing() const { return closing_; }

    void FormCreate();

    // Step engine: one step of the current program.
    void zrvTimerTimer() noexcept;
    void IndicateOutput();

    // Speed
    void ProcessSpeed();
    void Button15Click(); // SPEED "-": speed level down
    void Button16Click(); // SPEED "+": speed level up
    void Button17Click(); // AUTO SPEED: the automatic speed sweep on or off
    void autospeedTimer();

    // Keypad and program
    void Button1Click();  // SPEED box: the keypad sets the speed level
    void Button2Click();  // PROG box: the keypad sets the program number
    void Button3Click();  // AUTO-SWITCH: the automatic program switch on or off
    void Button4Click();  // digit 1
    void Button5Click();  // digit 2
    void Button6Click();  // digit 3
    void Button7Click();  // digit 4
    void Button8Click();  // digit 5
    void Button9Click();  // digit 6
    void Button10Click(); // digit 7
    void Button11Click(); // digit 8
    void Button12Click(); // digit 9
    void Button13Click(); // digit 0
    void Button14Click(); // N: next program
    void ProcessTastatur(std::uint8_t digit);
    void switchtimerTimer();

    // Invert and direction
    void Button18Click(); // INVERS "+": invert cycle up
    void Button19Click(); // INVERS "-": invert cycle down
    void Button20Click(); // MAN INVERS: invert toggle by hand
    void Button21Click(); // DIRECT "+": direction cycle up
    void Button22Click(); // DIRECT "-": direction cycle down
    void Button23Click(); // MAN DIRECTION: direction toggle by hand

    // Blackout and flash
    void Button24Click();     // BLACK OUT: blackout on or off
    void Button25MouseDown(); // FLASH pressed: the strobe starts
    void Button25MouseUp();   // FLASH released: the strobe ends, the chase goes on
    void FlashTimerTimer();

    // Audio
    void Button28Click(); // AUDIO "+": audio mode up
    void Button29Click(); // AUDIO "-": audio mode down
    // Returns false for a message that is not the beat, which the caller passes on.
    bool DefaultHandler(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);

    // Orderly stop: output dark, timers stopped, messages still handled for 500 ms.
    void FormCloseQuery(bool& CanClose);

private:
    void advanceStep(bool& wrap);
    void applyWrap();
    std::uint8_t lastPlayedStepFrom(std::uint8_t step) const;
    void endAudioMode(AudioMode mode);
    void applyAudioMode();
    void stopAllTimers();
    void writePortDirect(std::uint8_t value);

    OutputPort& port_;
    MessageLoop& loop_;
    const std::uint32_t beatMessage_;
    DeskState state_;
    ProgramTables tables_;
    Panel panel_;
    std::unique_ptr<Timer> zrvTimer_;
    std::unique_ptr<Timer> switchtimer_;
    std::unique_ptr<Timer> autospeed_;
    std::unique_ptr<Timer> FlashTimer_;
    bool closing_ = false;
    bool outputSinceClose_ = false;
};

} // namespace zrv
