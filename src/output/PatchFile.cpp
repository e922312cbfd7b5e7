#include "PatchFile.h"

#include "Decimal.h"
#include "UserTextFile.h"
#include "Words.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zrv {

namespace {

// A patch is a few dozen lines; anything near this is not one.
constexpr std::size_t kLargestFile = 1 << 20;
// The most of one word a sentence quotes: a line of a megabyte is not read back whole.
constexpr std::size_t kLongestQuote = 40;

std::string quoted(std::string_view word) {
    return quotedWord(word, '"', kLongestQuote);
}

enum class Role { Dimmer, Red, Green, Blue, White, Held };

struct SlotRole {
    Role role;
    std::uint8_t held = 0;
};

struct Colour {
    std::uint8_t red, green, blue, white;
};

struct NamedColour {
    const char* name;
    Colour colour;
};

constexpr std::array<NamedColour, 10> kColours{{
    {"red", {255, 0, 0, 0}},
    {"green", {0, 255, 0, 0}},
    {"blue", {0, 0, 255, 0}},
    {"white", {255, 255, 255, 255}},
    {"yellow", {255, 255, 0, 0}},
    {"cyan", {0, 255, 255, 0}},
    {"magenta", {255, 0, 255, 0}},
    {"orange", {255, 128, 0, 0}},
    {"purple", {128, 0, 255, 0}},
    {"pink", {255, 64, 160, 0}},
}};

constexpr const char* kRoles = "dimmer, red, green, blue, white, strobe, mode, speed or a value "
                               "from 0 to 255 that the slot holds always";

// Appended piece by piece: GCC 12 warns of a false overlap (-Wrestrict) in "\"" + string
// when it inlines it at -O2.
std::optional<SlotRole> roleOf(std::string_view word) {
    static const std::map<std::string_view, SlotRole> kNamed = {
        {"dimmer", {Role::Dimmer}}, {"red", {Role::Red}},       {"green", {Role::Green}},
        {"blue", {Role::Blue}},     {"white", {Role::White}},   {"strobe", {Role::Held, 0}},
        {"mode", {Role::Held, 0}},  {"speed", {Role::Held, 0}},
    };
    if (const auto found = kNamed.find(word); found != kNamed.end()) {
        return found->second;
    }
    if (const auto value = decimal(word); value && *value <= 255) {
        return SlotRole{Role::Held, static_cast<std::uint8_t>(*value)};
    }
    return std::nullopt;
}

std::optional<std::vector<SlotRole>> rolesOf(const std::vector<std::string_view>& words) {
    std::vector<SlotRole> roles;
    for (const std::string_view word : words) {
        const auto role = roleOf(word);
        if (!role) {
            return std::nullopt;
        }
        roles.push_back(*role);
    }
    return roles;
}

struct Address {
    unsigned universe;
    unsigned slot;
};

std::optional<Address> addressOf(std::string_view word) {
    const std::size_t colon = word.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const auto universe = decimal(word.substr(0, colon));
    const auto slot = decimal(word.substr(colon + 1));
    if (!universe || *universe < 1 || *universe > DmxPatch::kLastUniverse || !slot || *slot < 1 ||
        *slot > DmxPatch::kSlots) {
        return std::nullopt;
    }
    return Address{static_cast<unsigned>(*universe), static_cast<unsigned>(*slot)};
}

std::optional<Colour> colourOf(std::string_view word) {
    for (const NamedColour& named : kColours) {
        if (word == named.name) {
            return named.colour;
        }
    }
    std::vector<std::uint8_t> parts;
    while (parts.size() < 5) {
        const std::size_t comma = word.find(',');
        const auto value = decimal(word.substr(0, comma));
        if (!value || *value > 255) {
            return std::nullopt;
        }
        parts.push_back(static_cast<std::uint8_t>(*value));
        if (comma == std::string_view::npos) {
            break;
        }
        word.remove_prefix(comma + 1);
    }
    if (parts.size() != 3 && parts.size() != 4) {
        return std::nullopt;
    }
    parts.resize(4, 0);
    return Colour{parts[0], parts[1], parts[2], parts[3]};
}

std::string colourChoices() {
    std::string names;
    for (const NamedColour& named : kColours) {
        names += std::string(named.name) + ", ";
    }
    return names + "or R,G,B or R,G,B,W with values from 0 to 255";
}

// One pass over the lines; the first mistake ends it.
class Reader {
public:
    explicit Reader(std::string name) : name_(std::move(name)) {
        for (const PatchFile::Layout& layout : PatchFile::namedLayouts()) {
            layouts_[layout.name] = {*rolesOf(wordsOf(layout.roles)), 0};
        }
    }

    PatchFile::Result run(std::string_view text) {
        for (std::size_t start = 0; start < text.size() && error_.empty();) {
            ++line_;
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            readLine(text.substr(start, end - start));
            start = end + 1;
        }
        if (!error_.empty()) {
            return {std::nullopt, error_};
        }
        if (!patch_.lightsAnything()) {
            return {std::nullopt, "Bad patch " + name_ +
                                      ": it lights no channel; give each light channel a "
                                      "fixture or slot line."};
        }
        return {std::move(patch_), {}};
    }

private:
    struct Layout {
        std::vector<SlotRole> roles;
        std::size_t line; // 0: one every patch knows
    };
    struct Taken {
        std::uint8_t lit, dark;
        std::size_t line;
    };

    void fail(const std::string& what) {
        error_ = "Bad patch " + name_ + ", line " + std::to_string(line_) + ": " + what + ".";
    }

    void readLine(std::string_view line) {
        if (const auto byte = firstNonTextByte(line)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", *byte);
            return fail(std::string("not text (a byte ") + hex + "); a patch is a text file");
        }
        line = line.substr(0, line.find('#'));
        const auto words = wordsOf(line);
        if (words.empty()) {
            return;
        }
        const std::string_view keyword = words.front();
        if (keyword == "fixture") {
            return fixture(words);
        }
        if (keyword == "slot") {
            return slot(words);
        }
        if (keyword == "fixed") {
            return fixed(words);
        }
        if (keyword == "layout") {
            return layout(words);
        }
        fail("unknown word " + quoted(keyword) +
             "; a line starts with fixture, slot, fixed or layout");
    }

    std::optional<unsigned> channel(std::string_view word) {
        const auto number = decimal(word);
        if (!number || *number < 1 || *number > DmxPatch::kLightChannels) {
            fail("the light channel " + quoted(word) + " must be a number from 1 to 8");
            return std::nullopt;
        }
        return static_cast<unsigned>(*number - 1);
    }

    std::optional<Address> address(std::string_view word) {
        const auto at = addressOf(word);
        if (!at) {
            fail("the address " + quoted(word) +
                 " must be UNIVERSE:SLOT with a universe from 1 to " +
                 std::to_string(DmxPatch::kLastUniverse) + " and a slot from 1 to 512");
        }
        return at;
    }

    std::optional<std::uint8_t> value(std::string_view word) {
        const auto number = decimal(word);
        if (!number || *number > 255) {
            fail("the value " + quoted(word) + " must be a number from 0 to 255");
            return std::nullopt;
        }
        return static_cast<std::uint8_t>(*number);
    }

    // Every slot has one job: a second statement may only repeat the first one's values.
    bool take(Address at, std::uint8_t lit, std::uint8_t dark) {
        const auto key = std::pair(at.universe, at.slot);
        const auto [it, fresh] = taken_.try_emplace(key, Taken{lit, dark, line_});
        if (!fresh && (it->second.lit != lit || it->second.dark != dark)) {
            fail("slot " + std::to_string(at.universe) + ":" + std::to_string(at.slot) +
                 " is already set on line " + std::to_string(it->second.line) +
                 " to other values; give each slot one job");
            return false;
        }
        return true;
    }

    void fixture(const std::vector<std::string_view>& words) {
        if (words.size() != 4 && words.size() != 5) {
            return fail("a fixture line is: fixture CHANNEL LAYOUT UNIVERSE:SLOT [COLOUR]");
        }
        const auto light = channel(words[1]);
        if (!light) {
            return;
        }
        const auto found = layouts_.find(std::string(words[2]));
        if (found == layouts_.end()) {
            return fail("unknown layout " + quoted(words[2]) + "; use " + layoutChoices() +
                        " or one of your own made with a layout line");
        }
        const auto start = address(words[3]);
        if (!start) {
            return;
        }
        const std::vector<SlotRole>& roles = found->second.roles;
        if (start->slot + roles.size() - 1 > DmxPatch::kSlots) {
            return fail("the " + std::to_string(roles.size()) + " slots of a " + found->first +
                        " fixture from " + std::string(words[3]) + " run past slot 512");
        }
        Colour colour = kColours[3].colour; // white
        if (words.size() == 5) {
            const auto chosen = colourOf(words[4]);
            if (!chosen) {
                return fail("unknown colour " + quoted(words[4]) + "; use " + colourChoices());
            }
            const bool hasColour = std::any_of(roles.begin(), roles.end(), [](SlotRole r) {
                return r.role != Role::Dimmer && r.role != Role::Held;
            });
            if (!hasColour) {
                return fail("a " + found->first + " fixture has no colour slots to set to " +
                            quoted(words[4]));
            }
            colour = *chosen;
        }
        for (std::size_t k = 0; k < roles.size(); ++k) {
            const Address at{start->universe, start->slot + static_cast<unsigned>(k)};
            const SlotRole role = roles[k];
            if (role.role == Role::Held) {
                if (!take(at, role.held, role.held)) {
                    return;
                }
                patch_.hold(at.universe, at.slot, role.held);
                continue;
            }
            const std::uint8_t lit = role.role == Role::Dimmer  ? 255
                                     : role.role == Role::Red   ? colour.red
                                     : role.role == Role::Green ? colour.green
                                     : role.role == Role::Blue  ? colour.blue
                                                                : colour.white;
            if (!take(at, lit, 0)) {
                return;
            }
            patch_.setSlot(*light, at.universe, at.slot, lit, 0);
        }
    }

    void slot(const std::vector<std::string_view>& words) {
        if (words.size() != 4 && words.size() != 5) {
            return fail("a slot line is: slot CHANNEL UNIVERSE:SLOT LIT [DARK]");
        }
        const auto light = channel(words[1]);
        if (!light) {
            return;
        }
        const auto at = address(words[2]);
        if (!at) {
            return;
        }
        const auto lit = value(words[3]);
        if (!lit) {
            return;
        }
        const auto dark = words.size() == 5 ? value(words[4]) : std::optional<std::uint8_t>(0);
        if (!dark || !take(*at, *lit, *dark)) {
            return;
        }
        patch_.setSlot(*light, at->universe, at->slot, *lit, *dark);
    }

    void fixed(const std::vector<std::string_view>& words) {
        if (words.size() != 3) {
            return fail("a fixed line is: fixed UNIVERSE:SLOT VALUE");
        }
        const auto at = address(words[1]);
        if (!at) {
            return;
        }
        const auto held = value(words[2]);
        if (!held || !take(*at, *held, *held)) {
            return;
        }
        patch_.hold(at->universe, at->slot, *held);
    }

    void layout(const std::vector<std::string_view>& words) {
        if (words.size() < 3) {
            return fail("a layout line is: layout NAME ROLE..., one role a slot: " +
                        std::string(kRoles));
        }
        const std::string name(words[1]);
        if (!layoutNameIsPlain(name)) {
            return fail("the layout name " + quoted(name) +
                        " must be letters, digits and dashes, starting with a letter");
        }
        if (const auto known = layouts_.find(name); known != layouts_.end()) {
            return fail("the layout " + name + " is already " +
                        (known->second.line == 0
                             ? std::string("one every patch knows")
                             : "made on line " + std::to_string(known->second.line)) +
                        "; give yours another name");
        }
        if (words.size() - 2 > DmxPatch::kSlots) {
            return fail("a layout has at most 512 slots");
        }
        std::vector<SlotRole> roles;
        for (std::size_t k = 2; k < words.size(); ++k) {
            const auto role = roleOf(words[k]);
            if (!role) {
                return fail("unknown slot role " + quoted(words[k]) + "; use " + kRoles);
            }
            roles.push_back(*role);
        }
        layouts_[name] = {std::move(roles), line_};
    }

    static bool layoutNameIsPlain(const std::string& name) {
        const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        const auto plain = [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '-'; };
        return !name.empty() && letter(name.front()) &&
               std::all_of(name.begin(), name.end(), plain);
    }

    static std::string layoutChoices() {
        std::string names;
        const auto& layouts = PatchFile::namedLayouts();
        for (std::size_t k = 0; k < layouts.size(); ++k) {
            names += (k == 0 ? "" : k + 1 == layouts.size() ? " or " : ", ");
            names += layouts[k].name;
        }
        return names;
    }

    const std::string name_;
    std::size_t line_ = 0;
    std::string error_;
    std::map<std::string, Layout> layouts_;
    std::map<std::pair<unsigned, unsigned>, Taken> taken_;
    DmxPatch patch_;
};

} // namespace

const std::vector<PatchFile::Layout>& PatchFile::namedLayouts() {
    static const std::vector<Layout> layouts = {
        {"dimmer", "dimmer"},
        {"rgb", "red green blue"},
        {"rgbw", "red green blue white"},
        {"dimmer-rgb", "dimmer red green blue"},
        {"dimmer-rgbw", "dimmer red green blue white"},
        {"dimmer-rgb-strobe", "dimmer red green blue strobe"},
        {"dimmer-rgb-strobe-mode", "dimmer red green blue strobe mode"},
        {"dimmer-rgb-strobe-mode-speed", "dimmer red green blue strobe mode speed"},
        {"dimmer-rgbw-strobe-mode", "dimmer red green blue white strobe mode"},
    };
    return layouts;
}

PatchFile::Result PatchFile::parse(std::string_view text, const std::string& name) {
    return Reader(name).run(text);
}

PatchFile::Result PatchFile::read(const std::string& path) {
    const auto cannot = [&](int error) {
        return Result{std::nullopt, "Cannot read the patch " + path + " (" + std::strerror(error) +
                                        "); name a readable patch file with --patch."};
    };
    const UserTextFile file = UserTextFile::read(path, kLargestFile);
    if (file.error != 0) {
        return cannot(file.error);
    }
    if (!file.notPlain.empty()) {
        return {std::nullopt, "Bad patch " + path + ": it is " + file.notPlain +
                                  ", not a plain file; name the patch file itself with --patch."};
    }
    if (file.tooLarge) {
        return {std::nullopt, "Bad patch " + path +
                                  ": it is over a megabyte, far more than any patch; name the "
                                  "patch file itself with --patch."};
    }
    return parse(file.text, path);
}

} // namespace zrv
