#include "OscControls.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace zrv {
namespace {

using Kind = OscRequest::Kind;

OscMessage message(std::string address, std::vector<OscArgument> arguments = {}) {
    return {std::move(address), std::move(arguments)};
}

DeskCommand clickOf(const char* name) {
    return *DeskCommand::clickOf(name);
}

TEST(OscControlsTest, AddressesAndValuesBecomeTheirCommands) {
    const std::int64_t one = 1, zero = 0;
    const struct {
        OscMessage message;
        Kind kind;
        DeskCommand command;
    } cases[] = {
        {message("/zrv/Button24"), Kind::Command, clickOf("blackout")},
        {message("/zrv/blackout"), Kind::Command, clickOf("Button24")},
        {message("/zrv/BLACKOUT", {one}), Kind::Command, clickOf("Button24")},
        // TouchOSC and Open Stage Control send floats, and 0 when the finger lifts.
        {message("/zrv/blackout", {1.0}), Kind::Command, clickOf("Button24")},
        {message("/zrv/blackout", {0.0}), Kind::Ignored, {}},
        {message("/zrv/blackout", {zero}), Kind::Ignored, {}},
        {message("/zrv/blackout", {true}), Kind::Command, clickOf("Button24")},
        {message("/zrv/blackout", {OscNoValue{}}), Kind::Command, clickOf("Button24")},
        {message("/zrv/next"), Kind::Command, clickOf("Button14")},
        {message("/zrv/7"), Kind::Command, clickOf("Button10")},
        {message("/zrv/audio+", {1.0f * 1.0}), Kind::Command, clickOf("Button28")},
        {message("/zrv/flash", {one}), Kind::Command, DeskCommand::flash(true)},
        {message("/zrv/flash", {0.0}), Kind::Command, DeskCommand::flash(false)},
        {message("/zrv/Button25", {false}), Kind::Command, DeskCommand::flash(false)},
        {message("/zrv/program", {std::int64_t{7}}), Kind::Command, DeskCommand::program(7)},
        {message("/zrv/program", {40.0}), Kind::Command, DeskCommand::program(40)},
        {message("/zrv/program", {0.9999}), Kind::Command, DeskCommand::program(1)},
        {message("/zrv/speed", {std::int64_t{9}}), Kind::Command, DeskCommand::speed(9)},
        {message("/zrv/audio", {3.0}), Kind::Command, DeskCommand::audioMode(3)},
        {message("/zrv/follow"), Kind::Command, DeskCommand::follow()},
        {message("/zrv/follow", {zero}), Kind::Ignored, {}},
        {message("/zrv/beat"), Kind::Command, DeskCommand::beat()},
        {message("/zrv/beat", {1.0}), Kind::Command, DeskCommand::beat()},
    };
    for (const auto& c : cases) {
        const OscRequest r = interpretOscMessage(c.message);
        SCOPED_TRACE(c.message.address + " " + r.error);
        EXPECT_EQ(r.kind, c.kind);
        if (c.kind == Kind::Command) {
            EXPECT_EQ(r.command, c.command) << r.command.toText();
        }
    }
}

TEST(OscControlsTest, EveryClickedButtonHasItsComponentAndAliasAddress) {
    for (std::size_t i = 0; i < clickControls().size(); ++i) {
        for (const char* name : {clickControls()[i].component, clickControls()[i].alias}) {
            const OscRequest r = interpretOscMessage(message(std::string("/zrv/") + name));
            EXPECT_EQ(r.kind, Kind::Command) << name;
            EXPECT_EQ(r.command, DeskCommand::click(i)) << name;
        }
    }
}

TEST(OscControlsTest, SubscribingTakesAnOptionalPort) {
    EXPECT_EQ(interpretOscMessage(message("/zrv/subscribe")),
              (OscRequest{Kind::Subscribe, {}, 0, {}}));
    EXPECT_EQ(interpretOscMessage(message("/zrv/subscribe", {std::int64_t{9001}})),
              (OscRequest{Kind::Subscribe, {}, 9001, {}}));
    EXPECT_EQ(interpretOscMessage(message("/zrv/unsubscribe", {9001.0})),
              (OscRequest{Kind::Unsubscribe, {}, 9001, {}}));
}

TEST(OscControlsTest, WhatTheDeskCannotTakeIsRefusedWithAReason) {
    const struct {
        OscMessage message;
        const char* says;
    } cases[] = {
        {message("/zrv/program", {std::int64_t{41}}), "from 0 to 40, not 41"},
        {message("/zrv/program", {-1.0}), "from 0 to 40, not -1"},
        {message("/zrv/program", {7.5}), "not 7.5"},
        {message("/zrv/program"), "one value"},
        {message("/zrv/program", {std::int64_t{1}, std::int64_t{2}}), "one value"},
        {message("/zrv/speed", {std::int64_t{10}}), "from 0 to 9"},
        {message("/zrv/audio", {std::int64_t{4}}), "from 0 to 3"},
        {message("/zrv/audio", {std::numeric_limits<double>::quiet_NaN()}), "from 0 to 3"},
        {message("/zrv/speed", {std::string("5")}), "takes numbers, not the text '5'"},
        {message("/zrv/blackout", {std::int64_t{2}}), "1 (press) or 0 (release), not 2"},
        {message("/zrv/blackout", {0.5}), "not 0.5"},
        {message("/zrv/blackout", {OscOther{'b'}}), "type 'b'"},
        {message("/zrv/flash"), "one value"},
        {message("/zrv/subscribe", {std::int64_t{0}}), "1 to 65535"},
        {message("/zrv/subscribe", {std::int64_t{70000}}), "1 to 65535"},
        {message("/zrv/LED5"), "no control"},
        {message("/zrv/Button26"), "no control"},
        {message("/zrv/blackout/x"), "no control"},
        {message("/zrv/"), "no control"},
        {message("/zrv/bl*"), "no control"},
        {message("/ZRV/blackout"), "all start with /zrv/"},
        {message("/other/" + std::string(200, 'x')), "xxx...' is no address"},
    };
    for (const auto& c : cases) {
        const OscRequest r = interpretOscMessage(c.message);
        EXPECT_EQ(r.kind, Kind::Refused) << c.message.address;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        EXPECT_LT(r.error.size(), 160u) << r.error;
    }
}

} // namespace
} // namespace zrv
