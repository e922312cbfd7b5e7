#include "DeskCommandLine.h"

#include <gtest/gtest.h>

namespace zrv {
namespace {

TEST(DeskCommandLineTest, ParsesTheOptions) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> outputs;
        bool help, version, error;
    };
    const Case cases[] = {
        {{}, {}, false, false, false},
        {{"--output", "none"}, {"none"}, false, false, false},
        {{"--output=trace:/tmp/t"}, {"trace:/tmp/t"}, false, false, false},
        {{"--output", "parport:/dev/parport1", "--help"},
         {"parport:/dev/parport1"},
         true,
         false,
         false},
        {{"--output", "parport", "--output=ola:1", "--output", "trace:/tmp/t"},
         {"parport", "ola:1", "trace:/tmp/t"},
         false,
         false,
         false},
        {{"--version"}, {}, false, true, false},
        {{"-h"}, {}, true, false, false},
        {{"--output=none", "extra"}, {}, false, false, true},
        {{"--output"}, {}, false, false, true},
        {{"--speed", "3"}, {}, false, false, true},
        {{"none"}, {}, false, false, true},
    };
    for (const auto& c : cases) {
        const auto r = DeskCommandLine::parse(c.args);
        EXPECT_EQ(r.options.outputs, c.outputs);
        EXPECT_EQ(r.asked.request == ProgramCommandLine::Request::Help, c.help);
        EXPECT_EQ(r.asked.request == ProgramCommandLine::Request::Version, c.version);
        EXPECT_EQ(!r.asked.error.empty(), c.error);
        EXPECT_FALSE(r.options.verbose);
    }
    EXPECT_TRUE(DeskCommandLine::parse({"--output", "none", "--verbose"}).options.verbose);
}

TEST(DeskCommandLineTest, TakesThePatchFile) {
    EXPECT_EQ(DeskCommandLine::parse({"--output", "ola", "--patch", "rig.patch"}).options.patch,
              "rig.patch");
    EXPECT_EQ(DeskCommandLine::parse({"--patch=rig.patch"}).options.patch, "rig.patch");
    EXPECT_EQ(DeskCommandLine::parse({"--output", "ola"}).options.patch, "");
    EXPECT_FALSE(DeskCommandLine::parse({"--patch"}).asked.error.empty());
}

TEST(DeskCommandLineTest, OscListensOnLoopbackUnlessGivenAnAddress) {
    EXPECT_FALSE(DeskCommandLine::parse({}).options.osc);
    EXPECT_EQ(DeskCommandLine::parse({"--osc", "9000"}).options.osc,
              (OscEndpoint{OscEndpoint::kLoopback, 9000}));
    EXPECT_EQ(DeskCommandLine::parse({"--osc=0.0.0.0:8000"}).options.osc, (OscEndpoint{0, 8000}));
    const auto bad = DeskCommandLine::parse({"--osc", "tablet:9000"});
    EXPECT_FALSE(bad.options.osc);
    EXPECT_EQ(bad.asked.error.rfind("Bad --osc \"tablet:9000\"", 0), 0u) << bad.asked.error;
}

TEST(DeskCommandLineTest, TakesTheMidiOptions) {
    struct Case {
        std::vector<std::string> args;
        bool midi;
        std::string port, map;
        bool learn, error;
    };
    const Case cases[] = {
        {{}, false, "", "", false, false},
        {{"--midi"}, true, "", "", false, false},
        {{"--midi", "APC mini"}, true, "APC mini", "", false, false},
        {{"--midi=nanoKONTROL2", "--verbose"}, true, "nanoKONTROL2", "", false, false},
        {{"--midi", "--output", "none"}, true, "", "", false, false},
        {{"--midi-map", "apc-mini-mk2"}, true, "", "apc-mini-mk2", false, false},
        {{"--midi", "LPMiniMK3 MI", "--midi-map=my.map", "--midi-learn"},
         true,
         "LPMiniMK3 MI",
         "my.map",
         true,
         false},
        {{"--midi-learn"}, true, "", "", true, false},
        {{"--midi-map"}, false, "", "", false, true},
        {{"--midi", "a", "b"}, false, "", "", false, true},
    };
    for (const auto& c : cases) {
        const auto r = DeskCommandLine::parse(c.args);
        EXPECT_EQ(!r.asked.error.empty(), c.error) << c.args.size();
        if (c.error)
            continue;
        EXPECT_EQ(r.options.midi, c.midi);
        EXPECT_EQ(r.options.midiPort, c.port);
        EXPECT_EQ(r.options.midiMap, c.map);
        EXPECT_EQ(r.options.midiLearn, c.learn);
    }
}

} // namespace
} // namespace zrv
