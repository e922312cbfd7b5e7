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
        EXPECT_EQ(r.outputs, c.outputs);
        EXPECT_EQ(r.help, c.help);
        EXPECT_EQ(r.version, c.version);
        EXPECT_EQ(!r.error.empty(), c.error);
    }
}

TEST(DeskCommandLineTest, TakesThePatchFile) {
    EXPECT_EQ(DeskCommandLine::parse({"--output", "ola", "--patch", "rig.patch"}).patch,
              "rig.patch");
    EXPECT_EQ(DeskCommandLine::parse({"--patch=rig.patch"}).patch, "rig.patch");
    EXPECT_EQ(DeskCommandLine::parse({"--output", "ola"}).patch, "");
    EXPECT_FALSE(DeskCommandLine::parse({"--patch"}).error.empty());
}

} // namespace
} // namespace zrv
