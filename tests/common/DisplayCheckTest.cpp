#include "DisplayCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zrv {
namespace {

struct DisplayCase {
    const char* what;
    std::map<std::string, std::string> environment;
    const char* problemMentions; // nullptr: no problem
};

// Display numbers far above any a test machine runs, so no server is behind them.
const DisplayCase kCases[] = {
    {"nothing set", {}, "DISPLAY is not set"},
    {"empty DISPLAY", {{"DISPLAY", ""}}, "DISPLAY is not set"},
    {"no server behind DISPLAY", {{"DISPLAY", ":9871"}}, "\":9871\" does not answer"},
    {"xcb chosen, no server", {{"DISPLAY", ":9872"}, {"QT_QPA_PLATFORM", "xcb"}}, ":9872"},
    {"a display name that cannot be parsed", {{"DISPLAY", "nonsense"}}, "does not answer"},
    {"offscreen platform", {{"QT_QPA_PLATFORM", "offscreen"}}, nullptr},
    {"offscreen wins over a dead DISPLAY",
     {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":9873"}},
     nullptr},
    {"a Wayland session", {{"WAYLAND_DISPLAY", "wayland-0"}}, nullptr},
};

TEST(DisplayCheckTest, SaysWhyNoWindowCanOpenBeforeQtWouldAbort) {
    for (const auto& c : kCases) {
        const auto getenv = [&](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        const auto problem = displayProblem("zrvdesk", getenv);
        if (!c.problemMentions) {
            EXPECT_FALSE(problem) << c.what << ": " << problem.value_or("");
            continue;
        }
        ASSERT_TRUE(problem) << c.what;
        EXPECT_NE(problem->find(c.problemMentions), std::string::npos)
            << c.what << ": " << *problem;
        EXPECT_NE(problem->find("xvfb-run -a zrvdesk"), std::string::npos) << *problem;
        EXPECT_EQ(problem->find('\n'), std::string::npos) << "one sentence on one line";
    }
}

} // namespace
} // namespace zrv
