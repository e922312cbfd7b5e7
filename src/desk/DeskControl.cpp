#include "DeskControl.h"

#include <array>
#include <cassert>
#include <utility>

namespace zrv {

namespace {

using Click = void (Desk::*)();

// In the order of clickControls(). std::array rather than a plain array: GCC 12's
// UBSan takes an index into a plain array of member pointers for out of bounds.
constexpr std::array<Click, 26> kClicks{
    &Desk::Button1Click,  &Desk::Button2Click,  &Desk::Button3Click,  &Desk::Button4Click,
    &Desk::Button5Click,  &Desk::Button6Click,  &Desk::Button7Click,  &Desk::Button8Click,
    &Desk::Button9Click,  &Desk::Button10Click, &Desk::Button11Click, &Desk::Button12Click,
    &Desk::Button13Click, &Desk::Button14Click, &Desk::Button15Click, &Desk::Button16Click,
    &Desk::Button17Click, &Desk::Button18Click, &Desk::Button19Click, &Desk::Button20Click,
    &Desk::Button21Click, &Desk::Button22Click, &Desk::Button23Click, &Desk::Button24Click,
    &Desk::Button28Click, &Desk::Button29Click,
};

// The digit buttons, 0 to 9.
constexpr std::array<Click, 10> kDigits{
    &Desk::Button13Click, &Desk::Button4Click,  &Desk::Button5Click, &Desk::Button6Click,
    &Desk::Button7Click,  &Desk::Button8Click,  &Desk::Button9Click, &Desk::Button10Click,
    &Desk::Button11Click, &Desk::Button12Click,
};

// Through a copy: GCC 12's bounds check of an indexed array of member function pointers
// reads the wrong index and crashes the sanitizer build.
void press(Desk& desk, Click button) {
    (desk.*button)();
}

int audioModeOf(const Desk& desk) {
    return static_cast<int>(desk.state().audioMode);
}

} // namespace

void DeskControl::run(const DeskCommand& command) {
    carryOut(command);
    // A copy: a listener may unsubscribe itself or another one.
    const auto listeners = listeners_;
    for (const Subscribed& s : listeners)
        (*s.listener)(command);
}

DeskControl::CommandSubscription DeskControl::subscribeCommands(CommandListener listener) {
    const std::uint64_t id = nextId_++;
    listeners_.push_back({id, std::make_shared<CommandListener>(std::move(listener))});
    return CommandSubscription(this, id);
}

DeskControl::CommandSubscription&
DeskControl::CommandSubscription::operator=(CommandSubscription&& other) noexcept {
    if (this != &other) {
        reset();
        control_ = std::exchange(other.control_, nullptr);
        id_ = other.id_;
    }
    return *this;
}

void DeskControl::CommandSubscription::reset() {
    if (!control_)
        return;
    auto& listeners = control_->listeners_;
    std::erase_if(listeners, [this](const Subscribed& s) { return s.id == id_; });
    control_ = nullptr;
}

void DeskControl::carryOut(const DeskCommand& command) {
    switch (command.kind) {
    case DeskCommand::Kind::Click:
        click(command.value);
        return;
    case DeskCommand::Kind::FlashPress:
        desk_.Button25MouseDown();
        return;
    case DeskCommand::Kind::FlashRelease:
        desk_.Button25MouseUp();
        return;
    case DeskCommand::Kind::Program:
        selectProgram(command.value);
        return;
    case DeskCommand::Kind::Speed:
        selectSpeed(command.value);
        return;
    case DeskCommand::Kind::AudioMode:
        reachAudioMode(command.value);
        return;
    case DeskCommand::Kind::Follow:
        followTheBeat();
        return;
    case DeskCommand::Kind::Beat:
        desk_.DefaultHandler(desk_.beatMessage(), 1, 1);
        return;
    }
}

void DeskControl::click(std::size_t index) {
    static_assert(std::size(kClicks) == 26);
    assert(index < std::size(kClicks) && clickControls().size() == std::size(kClicks));
    press(desk_, kClicks[index]);
}

// As a person does it: PROG, then two digits. A first digit left waiting by hand is
// completed first, so that the two digits are read as this program. The keypad is then
// left on the target it had.
void DeskControl::selectProgram(int program) {
    assert(program >= 0 && program <= ProgramTables::kLastProgram);
    const bool wasSpeed = desk_.state().keypadTarget == KeypadTarget::Speed;
    desk_.Button2Click();
    if (desk_.state().digitPending)
        press(desk_, kDigits[program / 10]);
    press(desk_, kDigits[program / 10]);
    press(desk_, kDigits[program % 10]);
    if (wasSpeed)
        desk_.Button1Click();
}

void DeskControl::selectSpeed(int level) {
    assert(level >= 0 && level <= 9);
    const bool wasProgram = desk_.state().keypadTarget == KeypadTarget::Program;
    desk_.Button1Click();
    press(desk_, kDigits[level]);
    if (wasProgram)
        desk_.Button2Click();
}

void DeskControl::reachAudioMode(int mode) {
    assert(mode >= 0 && mode <= 3);
    while (audioModeOf(desk_) < mode)
        desk_.Button28Click();
    while (audioModeOf(desk_) > mode)
        desk_.Button29Click();
}

// What the party steps reach, from wherever the desk stands: no blackout, patterns neither
// inverted nor reversed, a program that lights something, and beats stepping the chase with
// the step timer stopped. A held FLASH is left to whoever holds it.
void DeskControl::followTheBeat() {
    Panel& panel = desk_.panel();
    if (panel.blackoutLamp().Lit())
        desk_.Button24Click();
    if (panel.invertLamp().Lit())
        desk_.Button20Click();
    if (panel.reverseLamp().Lit())
        desk_.Button23Click();
    if (desk_.state().programNo == 0)
        desk_.Button14Click();
    reachAudioMode(3);
    // Mode 3 chosen during a blackout leaves the timer running once the blackout ends;
    // AUDIO "+" at mode 3 stops it again.
    if (desk_.zrvTimer().enabled())
        desk_.Button28Click();
}

} // namespace zrv
