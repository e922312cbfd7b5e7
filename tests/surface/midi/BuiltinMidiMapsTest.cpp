#include "MidiMap.h"

#include "Panel.h"

#include <gtest/gtest.h>

#include <set>

namespace zrv {
namespace {

// What the manual says of each built-in map, and a port name of the controller as the ALSA
// sequencer shows it.
struct Claim {
    const char* name;
    const char* port;
    const char* otherPort; // a port of the same device the map is not for, or nullptr
    bool programPads;      // programs 1 to 40, each pad lit while its program runs
    std::vector<const char*> faders;
    std::vector<const char*> presses;
    std::vector<const char*> leds;
};

const std::vector<const char*> kEveryMap = {"blackout", "follow",  "next",   "audio 0",
                                            "audio 1",  "audio 2", "audio 3"};

const Claim kClaims[] = {
    {"apc-mini-mk2",
     "APC mini mk2:APC mini mk2 Contr 24:0",
     nullptr,
     true,
     {"speed", "program"},
     {"speed-", "speed+", "man-invers", "man-direction", "auto-switch", "auto-speed"},
     {"LED5", "LED6", "LED3", "LED4", "audio 0", "audio 3", "zrvch1", "zrvch8"}},
    {"launchpad-mini-mk3",
     "Launchpad Mini MK3:Launchpad Mini MK3 LPMiniMK3 MI 28:1",
     "Launchpad Mini MK3:Launchpad Mini MK3 LPMiniMK3 DA 28:0",
     true,
     {},
     {"speed-", "speed+", "man-invers", "man-direction", "auto-switch", "auto-speed"},
     {"LED5", "LED6", "LED3", "LED4", "audio 0", "audio 3", "zrvch1", "zrvch8", "LEDLabel1"}},
    {"nanokontrol2",
     "nanoKONTROL2:nanoKONTROL2 nanoKONTROL2 _ CTR 20:0",
     nullptr,
     false,
     {"speed", "program", "audio"},
     {"speed-", "speed+", "man-invers", "man-direction", "auto-switch", "auto-speed"},
     {"LED5", "LED6", "LED3", "LED4", "audio 0", "audio 3", "zrvch1", "zrvch8"}},
};

std::string pressed(const MidiBinding& b) {
    if (b.action != MidiBinding::Action::Press)
        return {};
    if (b.command.kind == DeskCommand::Kind::Click)
        return clickControls()[b.command.value].alias;
    return b.command.toText();
}

TEST(BuiltinMidiMapsTest, EveryMapLoadsAndCoversWhatTheManualSays) {
    ASSERT_EQ(builtinMidiMaps().size(), std::size(kClaims));
    const Panel panel;
    for (const Claim& claim : kClaims) {
        const BuiltinMidiMap* builtin = findBuiltinMidiMap(claim.name);
        ASSERT_TRUE(builtin) << claim.name;
        const auto loaded = MidiMapFile::parse(builtin->text, claim.name);
        ASSERT_TRUE(loaded.map) << loaded.error;
        const MidiMap& map = *loaded.map;
        EXPECT_TRUE(map.matches(claim.port)) << claim.name;
        if (claim.otherPort) {
            EXPECT_FALSE(map.matches(claim.otherPort)) << claim.name;
        }

        std::set<std::string> presses, faders, leds;
        bool flashHeld = false;
        for (const MidiBinding& b : map.bindings) {
            presses.insert(pressed(b));
            if (b.action == MidiBinding::Action::Fader) {
                const std::string text = DeskCommand{b.command.kind, 0}.toText();
                faders.insert(text.substr(0, text.find(' ')));
            }
            flashHeld = flashHeld || b.action == MidiBinding::Action::Hold;
        }
        for (const LedBinding& l : map.leds) {
            EXPECT_TRUE(panel.lamp(l.component) || panel.display(l.component))
                << claim.name << " line " << l.line;
            if (l.shows == LedBinding::Shows::Lamp)
                leds.insert(l.component);
            else if (l.shows == LedBinding::Shows::AudioMode)
                leds.insert("audio " + std::to_string(l.number));
            else if (l.shows == LedBinding::Shows::Program)
                leds.insert("program " + std::to_string(l.number));
        }
        EXPECT_TRUE(flashHeld) << claim.name << ": FLASH is held on no control";
        for (const char* p : kEveryMap)
            EXPECT_TRUE(presses.count(p)) << claim.name << " presses no " << p;
        for (const char* p : claim.presses)
            EXPECT_TRUE(presses.count(p)) << claim.name << " presses no " << p;
        for (const char* f : claim.faders)
            EXPECT_TRUE(faders.count(f)) << claim.name << " has no fader for " << f;
        for (const char* l : claim.leds)
            EXPECT_TRUE(leds.count(l)) << claim.name << " has no LED for " << l;
        for (int p = 1; p <= 40 && claim.programPads; ++p) {
            EXPECT_TRUE(presses.count("program " + std::to_string(p))) << claim.name << " " << p;
            EXPECT_TRUE(leds.count("program " + std::to_string(p))) << claim.name << " " << p;
        }
    }
}

} // namespace
} // namespace zrv
