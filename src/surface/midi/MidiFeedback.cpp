#include "MidiFeedback.h"

#include <array>
#include <charconv>

namespace zrv {

namespace {

// The number a display shows, leading blanks and zeros allowed; -1 for anything else.
int numberShown(const Display& display) {
    const std::string& text = display.Indicatorstring();
    const std::size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos)
        return -1;
    int n = -1;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), n);
    return error == std::errc() && end == text.data() + text.size() ? n : -1;
}

} // namespace

MidiFeedback::MidiFeedback(const MidiMap& map, const Panel& panel, Send send)
    : map_(map), panel_(panel), send_(std::move(send)), lit_(map.leds.size(), -1) {}

bool MidiFeedback::shown(const LedBinding& led) const {
    if (led.shows == LedBinding::Shows::Lamp) {
        const Lamp* lamp = panel_.lamp(led.component);
        return lamp && lamp->Lit();
    }
    const Display* display = panel_.display(led.component);
    return display && numberShown(*display) == led.number;
}

void MidiFeedback::sendLed(const LedBinding& led, std::uint8_t value) {
    const auto status = static_cast<std::uint8_t>(
        (led.control.kind == MidiControl::Kind::Note ? 0x90 : 0xB0) | led.control.channel);
    const std::array<std::uint8_t, 3> message{status, led.control.number, value};
    send_(message);
}

void MidiFeedback::connect() {
    for (const auto& message : map_.connectMessages)
        send_(message);
    lit_.assign(map_.leds.size(), -1);
    for (const LedBinding& led : map_.leds)
        changed(led.component);
}

void MidiFeedback::changed(const std::string& component) {
    for (std::size_t k = 0; k < map_.leds.size(); ++k) {
        const LedBinding& led = map_.leds[k];
        if (led.component != component)
            continue;
        const signed char lit = shown(led) ? 1 : 0;
        if (lit == lit_[k])
            continue;
        lit_[k] = lit;
        sendLed(led, lit ? led.on : led.off);
    }
}

void MidiFeedback::darken() {
    for (std::size_t k = 0; k < map_.leds.size(); ++k) {
        sendLed(map_.leds[k], 0);
        lit_[k] = 0;
    }
    for (const auto& message : map_.releaseMessages)
        send_(message);
}

} // namespace zrv
