#include "DeskCommand.h"

#include "Words.h"

#include <cassert>
#include <charconv>
#include <strings.h>
#include <vector>

namespace zrv {

namespace {

constexpr ClickControl kClickControls[] = {
    {"Button1", "keypad-speed", "the keypad sets the speed level"},
    {"Button2", "keypad-prog", "the keypad sets the program number"},
    {"Button3", "auto-switch", "AUTO-SWITCH on or off"},
    {"Button4", "1", "digit 1"},
    {"Button5", "2", "digit 2"},
    {"Button6", "3", "digit 3"},
    {"Button7", "4", "digit 4"},
    {"Button8", "5", "digit 5"},
    {"Button9", "6", "digit 6"},
    {"Button10", "7", "digit 7"},
    {"Button11", "8", "digit 8"},
    {"Button12", "9", "digit 9"},
    {"Button13", "0", "digit 0"},
    {"Button14", "next", "N: next program"},
    {"Button15", "speed-", "SPEED -"},
    {"Button16", "speed+", "SPEED +"},
    {"Button17", "auto-speed", "AUTO SPEED on or off"},
    {"Button18", "invers+", "INVERS +"},
    {"Button19", "invers-", "INVERS -"},
    {"Button20", "man-invers", "MAN INVERS"},
    {"Button21", "direct+", "DIRECT +"},
    {"Button22", "direct-", "DIRECT -"},
    {"Button23", "man-direction", "MAN DIRECTION"},
    {"Button24", "blackout", "BLACK OUT on or off"},
    {"Button28", "audio+", "AUDIO +"},
    {"Button29", "audio-", "AUDIO -"},
};

constexpr const char* kFlashComponent = "Button25";

bool same(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool isFlash(std::string_view name) {
    return same(name, "flash") || same(name, kFlashComponent);
}

// A word quoted in a sentence, cut short so that hostile input cannot make a long one.
std::string quoted(std::string_view word) {
    return quotedWord(word, '\'', 24);
}

DeskCommand::Parsed failed(std::string sentence) {
    return {std::nullopt, std::move(sentence)};
}

} // namespace

std::span<const ClickControl> clickControls() {
    return kClickControls;
}

DeskCommand DeskCommand::valued(Kind kind, int n) {
    assert(n >= 0 && n <= maxValue(kind));
    return {kind, static_cast<std::uint8_t>(n)};
}

int DeskCommand::maxValue(Kind kind) {
    switch (kind) {
    case Kind::Click:
        return static_cast<int>(std::size(kClickControls)) - 1;
    case Kind::Program:
        return 40;
    case Kind::Speed:
        return 9;
    case Kind::AudioMode:
        return 3;
    case Kind::FlashPress:
    case Kind::FlashRelease:
    case Kind::Follow:
    case Kind::Beat:
        return 0;
    }
    return 0;
}

std::optional<DeskCommand> DeskCommand::clickOf(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kClickControls); ++i)
        if (same(name, kClickControls[i].component) || same(name, kClickControls[i].alias))
            return click(i);
    return std::nullopt;
}

std::string_view DeskCommand::component() const {
    switch (kind) {
    case Kind::Click:
        assert(value < std::size(kClickControls));
        return kClickControls[value].component;
    case Kind::FlashPress:
    case Kind::FlashRelease:
        return kFlashComponent;
    default:
        return {};
    }
}

std::string DeskCommand::toText() const {
    switch (kind) {
    case Kind::Click:
        return std::string("press ") + kClickControls[value].component;
    case Kind::FlashPress:
        return "press flash";
    case Kind::FlashRelease:
        return "release flash";
    case Kind::Program:
        return "program " + std::to_string(value);
    case Kind::Speed:
        return "speed " + std::to_string(value);
    case Kind::AudioMode:
        return "audio " + std::to_string(value);
    case Kind::Follow:
        return "follow";
    case Kind::Beat:
        return "beat";
    }
    return {};
}

DeskCommand::Parsed DeskCommand::parse(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    const auto w = wordsOf(text);
    if (w.empty())
        return failed("An empty command; say what to do, e.g. \"press blackout\" or "
                      "\"program 7\".");
    const std::string_view verb = w[0];
    const auto expectArguments = [&](std::size_t n) -> std::optional<Parsed> {
        if (w.size() == n + 1)
            return std::nullopt;
        return failed(std::string("\"").append(verb.substr(0, 24)) + "\" takes " +
                      (n == 0   ? "nothing after it"
                       : n == 1 ? "one word after it"
                                : "more words") +
                      ".");
    };

    if (same(verb, "press") || same(verb, "release")) {
        if (auto wrong = expectArguments(1))
            return *wrong;
        const bool press = same(verb, "press");
        if (isFlash(w[1]))
            return {flash(press), {}};
        if (!press)
            return failed("Only FLASH is held and released; " + quoted(w[1]) +
                          " is pressed (\"press " + std::string(w[1].substr(0, 24)) + "\").");
        if (auto c = clickOf(w[1]))
            return {*c, {}};
        return failed(quoted(w[1]) +
                      " is no button of the desk; name one as Button1 ... Button29 or as "
                      "blackout, flash, next, speed+, speed-, audio+, audio- and the like.");
    }
    if (same(verb, "flash")) {
        if (auto wrong = expectArguments(1))
            return *wrong;
        if (same(w[1], "on") || w[1] == "1")
            return {flash(true), {}};
        if (same(w[1], "off") || w[1] == "0")
            return {flash(false), {}};
        return failed("\"flash\" takes on or off, not " + quoted(w[1]) + ".");
    }
    const struct {
        const char* word;
        Kind kind;
        const char* what;
    } valued[] = {{"program", Kind::Program, "a program"},
                  {"speed", Kind::Speed, "a speed level"},
                  {"audio", Kind::AudioMode, "an audio mode"}};
    for (const auto& v : valued) {
        if (!same(verb, v.word))
            continue;
        if (auto wrong = expectArguments(1))
            return *wrong;
        int n = -1;
        const auto [end, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), n);
        const int top = maxValue(v.kind);
        if (ec != std::errc{} || end != w[1].data() + w[1].size() || n < 0 || n > top)
            return failed(std::string(v.what) + " is a number from 0 to " + std::to_string(top) +
                          ", not " + quoted(w[1]) + ".");
        return {DeskCommand{v.kind, static_cast<std::uint8_t>(n)}, {}};
    }
    if (same(verb, "follow") || same(verb, "beat")) {
        if (auto wrong = expectArguments(0))
            return *wrong;
        return {same(verb, "follow") ? follow() : beat(), {}};
    }
    if (same(verb, "next")) {
        if (auto wrong = expectArguments(0))
            return *wrong;
        return {*clickOf("next"), {}};
    }
    return failed(quoted(verb) +
                  " is no command of the desk; the commands are press, release, flash, "
                  "program, speed, audio, follow, next and beat.");
}

} // namespace zrv
