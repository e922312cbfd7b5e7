#include "DeskCommandLine.h"

#include <gtest/gtest.h>

namespace zrv {
namespace {

TEST(DeskCommandLineTest, ParsesTheOptions) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> output;
        bool help, version, error;
    };
    const Case cases[] = {
        {{}, std::nullopt, false, false, false},
        {{"--output", "none"}, "none", false, false, false},
        {{"--output=trace:/tmp/t"}, "trace:/tmp/t", false, false, false},
        {{"--output", "parport:/dev/parport1", "--help"},
         "parport:/dev/parport1",
         true,
         false,
         false},
        {{"--version"}, std::nullopt, false, true, false},
        {{"-h"}, std::nullopt, true, false, false},
        {{"--output=none", "extra"}, std::nullopt, false, false, true},
        {{"--output"}, std::nullopt, false, false, true},
        {{"--speed", "3"}, std::nullopt, false, false, true},
        {{"none"}, std::nullopt, false, false, true},
    };
    for (const auto& c : cases) {
        const auto r = DeskCommandLine::parse(c.args);
        EXPECT_EQ(r.output, c.output);
        EXPECT_EQ(r.help, c.help);
        EXPECT_EQ(r.version, c.version);
        EXPECT_EQ(!r.error.empty(), c.error);
    }
}

} // namespace
} // namespace zrv
