#include "Desk.h"

#include <cassert>

namespace zrv {

namespace {
constexpr Millis kSwitchInterval{15000};
constexpr Millis kAutospeedInterval{2000};
constexpr Millis kFlashInterval{125};
constexpr std::uint8_t kLastStep = 18;

AudioMode stepped(AudioMode mode, int by) {
    return static_cast<AudioMode>(static_cast<int>(mode) + by);
}
} // namespace

Desk::Desk(OutputPort& port, TimerFactory& timers, MessageLoop& loop, std::uint32_t beatMessage)
    : port_(port), loop_(loop), beatMessage_(beatMessage),
      zrvTimer_(timers.createTimer(TimerKind::Step, Millis{1000}, [this] { zrvTimerTimer(); })),
      switchtimer_(
          timers.createTimer(TimerKind::Window, kSwitchInterval, [this] { switchtimerTimer(); })),
      autospeed_(
          timers.createTimer(TimerKind::Window, kAutospeedInterval, [this] { autospeedTimer(); })),
      FlashTimer_(
          timers.createTimer(TimerKind::Window, kFlashInterval, [this] { FlashTimerTimer(); })) {
    FormCreate();
}

void Desk::FormCreate() {
    state_.stepIndex = 1;
    state_.invertCycle = 0;
    state_.directionCycle = 0;
    state_.speedLevel = 0;
    state_.programNo = 0;
    state_.digitPending = false;
    state_.keypadTarget = KeypadTarget::Speed;
    state_.switchPending = false;
    state_.outputByte = 0;
    state_.audioMode = AudioMode::BlinkOnly;
    writePortDirect(0);
    tables_.load();
}

void Desk::writePortDirect(std::uint8_t value) {
    port_.PortOut(kLightPort, value);
}

// ---------------------------------------------------------------- step engine

std::uint8_t Desk::lastPlayedStepFrom(std::uint8_t step) const {
    // Every built-in program has its end marker by step 19, so the scan stays in the row.
    while (step < kLastStep + 1 && tables_.ProgramEnd(state_.programNo, step + 1) == 0)
        ++step;
    return step;
}

void Desk::advanceStep(bool& wrap) {
    if (!panel_.reverseLamp().Lit()) {
        ++state_.stepIndex;
        if (tables_.ProgramEnd(state_.programNo, state_.stepIndex) == 1) {
            wrap = true;
            state_.stepIndex = 1;
        }
        return;
    }
    // Position 0 (a program picked by hand while running forwards, then reversed) is
    // taken as the restart of that program in reverse: the same wrap as from step 1.
    if (state_.stepIndex > 0)
        --state_.stepIndex;
    if (state_.stepIndex == 0) {
        wrap = true;
        state_.stepIndex = lastPlayedStepFrom(0);
    }
}

void Desk::applyWrap() {
    if (state_.invertCycle != 0 && ++state_.invertWraps == state_.invertCycle) {
        state_.invertWraps = 0;
        panel_.invertLamp().toggle();
    }
    if (state_.directionCycle != 0 && ++state_.directionWraps == state_.directionCycle) {
        state_.directionWraps = 0;
        panel_.reverseLamp().toggle();
        state_.stepIndex = panel_.reverseLamp().Lit() ? lastPlayedStepFrom(state_.stepIndex) : 1;
    }
    if (state_.switchPending) {
        ++state_.programNo;
        state_.switchPending = false;
        if (state_.programNo > ProgramTables::kLastProgram)
            state_.programNo = 1;
        panel_.programDisplay().showNumber(state_.programNo);
    }
}

void Desk::zrvTimerTimer() noexcept {
    bool wrap = false;
    advanceStep(wrap);
    if (wrap)
        applyWrap();
    if (state_.stepIndex > kLastStep)
        state_.stepIndex = 2;
    std::uint8_t pattern = tables_.ProgramTable(state_.programNo, state_.stepIndex);
    if (panel_.invertLamp().Lit())
        pattern = static_cast<std::uint8_t>(255 - pattern);
    state_.outputByte = pattern;
    IndicateOutput();
}

void Desk::IndicateOutput() {
    if (closing_)
        outputSinceClose_ = true;
    port_.PortOut(kLightPort, state_.outputByte);
    for (Lamp& lamp : panel_.monitorLamps())
        lamp.setLit(false);
    unsigned v = state_.outputByte;
    for (int channel = 7; channel >= 0; --channel) {
        const unsigned weight = 1u << channel;
        if (v >= weight) {
            panel_.monitorLamps()[static_cast<std::size_t>(channel)].setLit(true);
            v -= weight;
        }
    }
}

// ---------------------------------------------------------------- speed

void Desk::endAudioMode(AudioMode mode) {
    if (state_.audioMode == mode) {
        state_.audioMode = AudioMode::BlinkOnly;
        panel_.audioModeDisplay().showNumber(0);
    }
}

void Desk::ProcessSpeed() {
    endAudioMode(AudioMode::StepChase);
    panel_.speedDisplay().showNumber(state_.speedLevel);
    if (state_.speedLevel == 0)
        zrvTimer_->setEnabled(false);
    else if (!panel_.blackoutLamp().Lit())
        zrvTimer_->setEnabled(true);
    if (state_.speedLevel >= 1 && state_.speedLevel <= 9)
        zrvTimer_->setInterval(Millis{kSpeedIntervalsMs[state_.speedLevel]});
}

void Desk::Button15Click() {
    if (state_.speedLevel > 0)
        --state_.speedLevel;
    ProcessSpeed();
}

void Desk::Button16Click() {
    if (state_.speedLevel < 9)
        ++state_.speedLevel;
    ProcessSpeed();
}

void Desk::Button17Click() {
    panel_.autoSpeedLamp().toggle();
    if (state_.speedLevel == 0)
        state_.speedLevel = 1;
    autospeed_->setEnabled(!autospeed_->enabled());
}

void Desk::autospeedTimer() {
    if (state_.speedLevel == 9)
        state_.sweepUp = false;
    if (state_.speedLevel == 1)
        state_.sweepUp = true;
    // Lowered to 0 by hand during a downward run: turn upwards, as the sweep does at 1.
    if (state_.speedLevel == 0)
        state_.sweepUp = true;
    if (state_.sweepUp)
        ++state_.speedLevel;
    else
        --state_.speedLevel;
    ProcessSpeed();
}

// ---------------------------------------------------------------- keypad and program

void Desk::Button1Click() {
    state_.keypadTarget = KeypadTarget::Speed;
}
void Desk::Button2Click() {
    state_.keypadTarget = KeypadTarget::Program;
}

void Desk::Button3Click() {
    panel_.autoSwitchLamp().toggle();
    switchtimer_->setEnabled(!switchtimer_->enabled());
}

void Desk::Button4Click() {
    ProcessTastatur(1);
}
void Desk::Button5Click() {
    ProcessTastatur(2);
}
void Desk::Button6Click() {
    ProcessTastatur(3);
}
void Desk::Button7Click() {
    ProcessTastatur(4);
}
void Desk::Button8Click() {
    ProcessTastatur(5);
}
void Desk::Button9Click() {
    ProcessTastatur(6);
}
void Desk::Button10Click() {
    ProcessTastatur(7);
}
void Desk::Button11Click() {
    ProcessTastatur(8);
}
void Desk::Button12Click() {
    ProcessTastatur(9);
}
void Desk::Button13Click() {
    ProcessTastatur(0);
}

void Desk::ProcessTastatur(std::uint8_t digit) {
    assert(digit <= 9);
    if (state_.keypadTarget == KeypadTarget::Speed) {
        state_.speedLevel = digit;
        ProcessSpeed();
        return;
    }
    if (!state_.digitPending) {
        state_.firstDigit = digit;
        state_.digitPending = true;
        return;
    }
    const int number = 10 * state_.firstDigit + digit;
    state_.programNo = static_cast<std::uint8_t>(
        number > ProgramTables::kLastProgram ? ProgramTables::kLastProgram : number);
    state_.digitPending = false;
    state_.stepIndex = panel_.reverseLamp().Lit() ? 1 : 0;
    panel_.programDisplay().showNumber(state_.programNo);
}

void Desk::Button14Click() {
    state_.programNo = state_.programNo == ProgramTables::kLastProgram
                           ? 1
                           : static_cast<std::uint8_t>(state_.programNo + 1);
    state_.stepIndex = panel_.reverseLamp().Lit() ? 1 : 0;
    panel_.programDisplay().showNumber(state_.programNo);
}

void Desk::switchtimerTimer() {
    state_.switchPending = true;
}

// ---------------------------------------------------------------- invert and direction

void Desk::Button18Click() {
    if (state_.invertCycle < 9)
        ++state_.invertCycle;
    state_.invertWraps = 0;
    panel_.invertCycleDisplay().showNumber(state_.invertCycle);
}

void Desk::Button19Click() {
    if (state_.invertCycle > 0)
        --state_.invertCycle;
    state_.invertWraps = 0;
    panel_.invertCycleDisplay().showNumber(state_.invertCycle);
}

void Desk::Button20Click() {
    panel_.invertLamp().toggle();
    state_.invertCycle = 0;
    panel_.invertCycleDisplay().showNumber(0);
    endAudioMode(AudioMode::ToggleInvert);
}

void Desk::Button21Click() {
    if (state_.directionCycle < 9)
        ++state_.directionCycle;
    state_.directionWraps = 0;
    panel_.directionCycleDisplay().showNumber(state_.directionCycle);
}

void Desk::Button22Click() {
    if (state_.directionCycle > 0)
        --state_.directionCycle;
    state_.directionWraps = 0;
    panel_.directionCycleDisplay().showNumber(state_.directionCycle);
}

void Desk::Button23Click() {
    panel_.reverseLamp().toggle();
    state_.directionCycle = 0;
    panel_.directionCycleDisplay().showNumber(0);
    endAudioMode(AudioMode::ToggleDirection);
}

// ---------------------------------------------------------------- blackout and flash

void Desk::Button24Click() {
    panel_.blackoutLamp().toggle();
    if (panel_.blackoutLamp().Lit()) {
        endAudioMode(AudioMode::StepChase);
        zrvTimer_->setEnabled(false);
        state_.outputByte = 0;
        IndicateOutput();
    } else {
        zrvTimer_->setEnabled(true);
    }
}

void Desk::Button25MouseDown() {
    panel_.flashLamp().setLit(true);
    endAudioMode(AudioMode::StepChase);
    zrvTimer_->setEnabled(false);
    FlashTimer_->setEnabled(true);
}

void Desk::FlashTimerTimer() {
    state_.outputByte = state_.flashPhase ? 255 : 0;
    state_.flashPhase = !state_.flashPhase;
    IndicateOutput();
}

void Desk::Button25MouseUp() {
    panel_.flashLamp().setLit(false);
    zrvTimer_->setEnabled(true);
    FlashTimer_->setEnabled(false);
    state_.outputByte = 0;
    IndicateOutput();
}

// ---------------------------------------------------------------- audio

void Desk::applyAudioMode() {
    zrvTimer_->setEnabled(state_.audioMode != AudioMode::StepChase);
    panel_.audioModeDisplay().showNumber(static_cast<unsigned>(state_.audioMode));
}

void Desk::Button28Click() {
    if (state_.audioMode < AudioMode::StepChase)
        state_.audioMode = stepped(state_.audioMode, +1);
    applyAudioMode();
}

void Desk::Button29Click() {
    if (state_.audioMode > AudioMode::BlinkOnly)
        state_.audioMode = stepped(state_.audioMode, -1);
    applyAudioMode();
}

bool Desk::DefaultHandler(std::uint32_t message, std::uint32_t /*wParam*/,
                          std::uint32_t /*lParam*/) {
    if (message != beatMessage_)
        return false;
    panel_.audioLamp().toggle();
    if (state_.audioMode == AudioMode::StepChase && !panel_.blackoutLamp().Lit())
        zrvTimerTimer();
    if (state_.audioMode == AudioMode::ToggleInvert)
        panel_.invertLamp().toggle();
    if (state_.audioMode == AudioMode::ToggleDirection)
        panel_.reverseLamp().toggle();
    return true;
}

// ---------------------------------------------------------------- close

void Desk::stopAllTimers() {
    zrvTimer_->setEnabled(false);
    FlashTimer_->setEnabled(false);
    switchtimer_->setEnabled(false);
    autospeed_->setEnabled(false);
}

void Desk::FormCloseQuery(bool& CanClose) {
    closing_ = true;
    outputSinceClose_ = false;
    state_.audioMode = AudioMode::BlinkOnly;
    stopAllTimers();
    writePortDirect(0);
    const MonoTime start = loop_.now();
    while (loop_.now() - start <= Millis{500})
        loop_.handlePendingMessages();
    // A click during the wait (FLASH, BLACK OUT, AUDIO) may have lit the output or
    // restarted a timer; the lights must still be dark when the program ends.
    if (outputSinceClose_) {
        stopAllTimers();
        writePortDirect(0);
    }
    CanClose = true;
}

} // namespace zrv
