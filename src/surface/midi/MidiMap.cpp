#include "MidiMap.h"

#include "UserTextFile.h"
#include "Words.h"

#include "UniqueFd.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zrv {

namespace {

// A map is a few hundred lines; anything near this is not one.
constexpr std::size_t kLargestFile = 1 << 20;

struct LampWord {
    const char* component;
    const char* alias;
};
constexpr std::array<LampWord, 16> kLamps{{
    {"LED1", "auto-switch"},
    {"LED2", "auto-speed"},
    {"LED3", "invers"},
    {"LED4", "direction"},
    {"LED5", "blackout"},
    {"LED6", "flash"},
    {"LEDLabel1", "power"},
    {"LEDLabel2", "beat"},
    {"zrvch1", "channel1"},
    {"zrvch2", "channel2"},
    {"zrvch3", "channel3"},
    {"zrvch4", "channel4"},
    {"zrvch5", "channel5"},
    {"zrvch6", "channel6"},
    {"zrvch7", "channel7"},
    {"zrvch8", "channel8"},
}};

struct ValuedWord {
    const char* word;
    DeskCommand::Kind kind;
    LedBinding::Shows shows;
    const char* display;
};
constexpr std::array<ValuedWord, 3> kValued{{
    {"program", DeskCommand::Kind::Program, LedBinding::Shows::Program, "IAeverLiquidIndicator1"},
    {"speed", DeskCommand::Kind::Speed, LedBinding::Shows::Speed, "IAeverLiquidIndicator2"},
    {"audio", DeskCommand::Kind::AudioMode, LedBinding::Shows::AudioMode, "IAeverLiquidIndicator5"},
}};

std::optional<unsigned> decimal(std::string_view text) {
    unsigned number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

std::string quoted(std::string_view word) {
    return quotedWord(word, '"', 24);
}

std::string join(const std::vector<std::string_view>& words, std::size_t from) {
    std::string out;
    for (std::size_t k = from; k < words.size(); ++k) {
        if (k > from)
            out += ' ';
        out += words[k];
    }
    return out;
}

std::optional<MidiControl> controlOf(std::string_view kind, std::string_view where) {
    MidiControl control;
    if (kind == "note")
        control.kind = MidiControl::Kind::Note;
    else if (kind == "cc")
        control.kind = MidiControl::Kind::Cc;
    else
        return std::nullopt;
    const std::size_t colon = where.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto channel = decimal(where.substr(0, colon));
    const auto number = decimal(where.substr(colon + 1));
    if (!channel || *channel < 1 || *channel > 16 || !number || *number > 127)
        return std::nullopt;
    control.channel = static_cast<std::uint8_t>(*channel - 1);
    control.number = static_cast<std::uint8_t>(*number);
    return control;
}

std::string textOf(const MidiControl& control) {
    return std::string(control.kind == MidiControl::Kind::Note ? "note " : "cc ") +
           std::to_string(control.channel + 1) + ":" + std::to_string(control.number);
}

const ValuedWord* valuedWord(std::string_view word) {
    for (const ValuedWord& v : kValued)
        if (word == v.word)
            return &v;
    return nullptr;
}

const ValuedWord& valuedOf(DeskCommand::Kind kind) {
    for (const ValuedWord& v : kValued)
        if (v.kind == kind)
            return v;
    return kValued[0];
}

// One pass over the lines; the first mistake ends it.
class Reader {
public:
    explicit Reader(std::string name) { map_.name = std::move(name); }

    MidiMapFile::Result run(std::string_view text) {
        for (std::size_t start = 0; start < text.size() && error_.empty();) {
            ++line_;
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            readLine(text.substr(start, end - start));
            start = end + 1;
        }
        if (!error_.empty())
            return {std::nullopt, error_};
        if (map_.bindings.empty() && map_.leds.empty())
            return {std::nullopt, "Bad MIDI map " + map_.name +
                                      ": it maps no control; give it note, cc or led lines."};
        return {std::move(map_), {}};
    }

private:
    void fail(const std::string& what) {
        error_ =
            "Bad MIDI map " + map_.name + ", line " + std::to_string(line_) + ": " + what + ".";
    }

    void readLine(std::string_view line) {
        if (const auto byte = firstNonTextByte(line)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", *byte);
            return fail(std::string("not text (a byte ") + hex + "); a map is a text file");
        }
        const auto words = wordsOf(line.substr(0, line.find('#')));
        if (words.empty())
            return;
        const std::string_view keyword = words.front();
        if (keyword == "match")
            return match(words);
        if (keyword == "connect" || keyword == "release")
            return message(words);
        if (keyword == "note" || keyword == "cc")
            return binding(words);
        if (keyword == "led")
            return led(words);
        fail("unknown word " + quoted(keyword) +
             "; a line starts with note, cc, led, match, connect or release");
    }

    void match(const std::vector<std::string_view>& words) {
        if (words.size() < 2)
            return fail("a match line is: match TEXT, a part of the controller's port name");
        if (matchLine_ != 0)
            return fail("the ports are already matched on line " + std::to_string(matchLine_) +
                        "; a map has one match line");
        matchLine_ = line_;
        map_.match = join(words, 1);
    }

    void message(const std::vector<std::string_view>& words) {
        if (words.size() < 2)
            return fail("a " + std::string(words[0]) + " line is: " + std::string(words[0]) +
                        " HEX..., the bytes of one MIDI message");
        std::vector<std::uint8_t> bytes;
        for (std::size_t k = 1; k < words.size(); ++k) {
            unsigned value = 0;
            const std::string_view w = words[k];
            const auto [stop, error] = std::from_chars(w.data(), w.data() + w.size(), value, 16);
            if (w.size() != 2 || error != std::errc() || stop != w.data() + w.size())
                return fail("the byte " + quoted(w) + " must be two hex digits, as in F0 or 7F");
            bytes.push_back(static_cast<std::uint8_t>(value));
        }
        const bool sysex = bytes.front() == 0xF0;
        const bool wellFormed =
            (bytes.front() & 0x80) &&
            (sysex ? bytes.size() >= 2 && bytes.back() == 0xF7 : bytes.size() <= 3);
        bool dataOnly = true;
        for (std::size_t k = 1; k + (sysex ? 1 : 0) < bytes.size(); ++k)
            dataOnly = dataOnly && bytes[k] < 0x80;
        if (!wellFormed || !dataOnly)
            return fail("the bytes are no MIDI message: SysEx runs from F0 to F7 with bytes "
                        "below 80 between, another message is a status byte and its data");
        (words[0] == "connect" ? map_.connectMessages : map_.releaseMessages)
            .push_back(std::move(bytes));
    }

    std::optional<MidiControl> control(std::string_view kind, std::string_view where) {
        const auto c = controlOf(kind, where);
        if (!c)
            fail("the control " + quoted(where) +
                 " must be CHANNEL:NUMBER with a channel from 1 to 16 and a number from 0 to 127");
        return c;
    }

    void binding(const std::vector<std::string_view>& words) {
        const std::string usage = "a control line is: note|cc CHANNEL:NUMBER press COMMAND, "
                                  "hold flash, toggle flash or (cc only) fader speed|program|"
                                  "audio [LOW HIGH]";
        if (words.size() < 4)
            return fail(usage);
        const auto c = control(words[0], words[1]);
        if (!c)
            return;
        MidiBinding b;
        b.control = *c;
        b.line = line_;
        const std::string_view action = words[2];
        const std::string rest = join(words, 3);
        if (action == "press") {
            auto parsed = DeskCommand::parse(rest);
            if (!parsed.command && words.size() == 4)
                parsed = DeskCommand::parse("press " + rest);
            if (!parsed.command)
                return fail(parsed.error.substr(0, parsed.error.size() - 1));
            const auto kind = parsed.command->kind;
            if (kind == DeskCommand::Kind::FlashPress || kind == DeskCommand::Kind::FlashRelease)
                return fail("FLASH is held, not pressed: use hold flash or toggle flash");
            b.action = MidiBinding::Action::Press;
            b.command = *parsed.command;
        } else if (action == "hold" || action == "toggle") {
            if (words.size() != 4 || !(rest == "flash" || rest == "Button25"))
                return fail("only FLASH is held; " + std::string(action) +
                            " takes flash, and press takes the other commands");
            b.action = action == "hold" ? MidiBinding::Action::Hold : MidiBinding::Action::Toggle;
            b.command = DeskCommand::flash(true);
        } else if (action == "fader") {
            if (c->kind != MidiControl::Kind::Cc)
                return fail("a note is no fader; a fader or knob sends cc");
            const ValuedWord* v = valuedWord(words[3]);
            if (!v || (words.size() != 4 && words.size() != 6))
                return fail("a fader line is: cc CHANNEL:NUMBER fader speed|program|audio "
                            "[LOW HIGH]");
            const int top = DeskCommand::maxValue(v->kind);
            b.action = MidiBinding::Action::Fader;
            b.command = DeskCommand{v->kind, 0};
            b.low = v->kind == DeskCommand::Kind::Program ? 1 : 0;
            b.high = top;
            if (words.size() == 6) {
                const auto low = decimal(words[4]);
                const auto high = decimal(words[5]);
                if (!low || !high || *low > static_cast<unsigned>(top) ||
                    *high > static_cast<unsigned>(top))
                    return fail("the range " + std::string(words[4]) + " " + std::string(words[5]) +
                                " of " + v->word + " must be two numbers from 0 to " +
                                std::to_string(top));
                b.low = static_cast<int>(*low);
                b.high = static_cast<int>(*high);
            }
        } else {
            return fail("unknown action " + quoted(action) + "; " + usage);
        }
        if (const MidiBinding* earlier = map_.find(b.control))
            return fail(textOf(b.control) + " is already mapped on line " +
                        std::to_string(earlier->line) + "; give each control one job");
        map_.bindings.push_back(b);
    }

    void led(const std::vector<std::string_view>& words) {
        LedBinding l;
        l.line = line_;
        std::size_t at = 2;
        if (words.size() >= 2) {
            if (const ValuedWord* v = valuedWord(words[1])) {
                l.shows = v->shows;
                l.component = v->display;
                const int top = DeskCommand::maxValue(v->kind);
                const unsigned n = words.size() > 2 ? decimal(words[2]).value_or(999) : 999u;
                if (n > static_cast<unsigned>(top))
                    return fail(std::string("a led line for ") + v->word + " is: led " + v->word +
                                " N note|cc CHANNEL:NUMBER ON [OFF], N "
                                "from 0 to " +
                                std::to_string(top));
                l.number = static_cast<int>(n);
                at = 3;
            } else {
                for (const LampWord& lamp : kLamps)
                    if (words[1] == lamp.component || words[1] == lamp.alias)
                        l.component = lamp.component;
                if (l.component.empty())
                    return fail("unknown lamp " + quoted(words[1]) +
                                "; a LED shows blackout, flash, invers, direction, auto-switch, "
                                "auto-speed, beat, power, channel1 to channel8, or program, "
                                "speed or audio N");
            }
        }
        if (words.size() != at + 3 && words.size() != at + 4)
            return fail("a led line is: led LAMP note|cc CHANNEL:NUMBER ON [OFF], or led "
                        "program|speed|audio N note|cc CHANNEL:NUMBER ON [OFF]");
        const auto c = control(words[at], words[at + 1]);
        if (!c)
            return;
        l.control = *c;
        for (std::size_t k = at + 2; k < words.size(); ++k) {
            const auto value = decimal(words[k]);
            if (!value || *value > 127)
                return fail("the LED value " + quoted(words[k]) + " must be from 0 to 127");
            (k == at + 2 ? l.on : l.off) = static_cast<std::uint8_t>(*value);
        }
        for (const LedBinding& earlier : map_.leds)
            if (earlier.control == l.control)
                return fail("the LED of " + textOf(l.control) + " already has a job on line " +
                            std::to_string(earlier.line) + "; give each LED one");
        map_.leds.push_back(std::move(l));
    }

    std::size_t line_ = 0;
    std::size_t matchLine_ = 0;
    std::string error_;
    MidiMap map_;
};

} // namespace

const MidiBinding* MidiMap::find(const MidiControl& control) const {
    for (const MidiBinding& b : bindings)
        if (b.control == control)
            return &b;
    return nullptr;
}

bool MidiMap::matches(std::string_view portName) const {
    return portName.find(match) != std::string_view::npos;
}

MidiMapFile::Result MidiMapFile::parse(std::string_view text, const std::string& name) {
    return Reader(name).run(text);
}

MidiMapFile::Result MidiMapFile::read(const std::string& path) {
    const auto cannot = [&](int error) {
        return Result{std::nullopt, "Cannot read the MIDI map " + path + " (" +
                                        std::strerror(error) +
                                        "); name a readable map file or a built-in map with "
                                        "--midi-map."};
    };
    const UserTextFile file = UserTextFile::read(path, kLargestFile);
    if (file.error != 0)
        return cannot(file.error);
    if (!file.notPlain.empty())
        return {std::nullopt, "Bad MIDI map " + path + ": it is " + file.notPlain +
                                  ", not a plain file; name the map file itself with --midi-map."};
    if (file.tooLarge)
        return {std::nullopt, "Bad MIDI map " + path +
                                  ": it is over a megabyte, far more than any map; name the "
                                  "map file itself with --midi-map."};
    return parse(file.text, path);
}

std::string MidiMapFile::lineOf(const MidiBinding& b) {
    std::string line = textOf(b.control) + " ";
    switch (b.action) {
    case MidiBinding::Action::Press:
        if (b.command.kind == DeskCommand::Kind::Click)
            return line + "press " + clickControls()[b.command.value].alias;
        return line + "press " + b.command.toText();
    case MidiBinding::Action::Hold:
        return line + "hold flash";
    case MidiBinding::Action::Toggle:
        return line + "toggle flash";
    case MidiBinding::Action::Fader:
        return line + "fader " + valuedOf(b.command.kind).word + " " + std::to_string(b.low) + " " +
               std::to_string(b.high);
    }
    return line;
}

std::string MidiMapFile::withBinding(std::string_view text, const MidiBinding& binding) {
    std::string out;
    bool replaced = false;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const auto words = wordsOf(line.substr(0, line.find('#')));
        const bool same = !replaced && words.size() >= 2 &&
                          controlOf(words[0], words[1]) == std::optional(binding.control);
        out += same ? lineOf(binding) : std::string(line);
        out += '\n';
        replaced = replaced || same;
        start = end + 1;
    }
    if (!replaced)
        out += lineOf(binding) + "\n";
    return out;
}

} // namespace zrv
