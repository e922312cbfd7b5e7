#include "OutputFactory.h"
#include "DmxPatch.h"
#include "NullOutput.h"
#include "OlaOutput.h"
#include "ParportOutput.h"
#include "TempDir.h"
#include "TraceOutput.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

namespace zrv {
namespace {

using test::TempDir;

enum class Kind { None, Parport, Trace, UsageError };

Kind kindOf(const OutputFactory::Result& result) {
    if (!result.port) {
        return Kind::UsageError;
    }
    if (dynamic_cast<NullOutput*>(result.port.get())) {
        return Kind::None;
    }
    if (dynamic_cast<ParportOutput*>(result.port.get())) {
        return Kind::Parport;
    }
    if (dynamic_cast<TraceOutput*>(result.port.get())) {
        return Kind::Trace;
    }
    return Kind::UsageError;
}

TEST(OutputFactory, ParsesEveryOutputValue) {
    TempDir dir;
    const std::string missingPort = dir.file("parport7");
    const std::string tracePath = dir.file("trace");
    struct Case {
        std::string value;
        Kind kind;
    };
    const std::vector<Case> cases = {
        {"none", Kind::None},
        {"parport", Kind::Parport},
        {"parport:" + missingPort, Kind::Parport},
        {"trace:" + tracePath, Kind::Trace},
        {"", Kind::UsageError},
        {"parport:", Kind::UsageError},
        {"trace:", Kind::UsageError},
        {"NONE", Kind::UsageError},
        {"parport0", Kind::UsageError},
        {"lpt1", Kind::UsageError},
        {" none", Kind::UsageError},
        {"olad", Kind::UsageError},
        {"OLA:1", Kind::UsageError},
    };
    for (const Case& c : cases) {
        std::vector<std::string> reports;
        const OutputFactory factory([&](const std::string& line) { reports.push_back(line); },
                                    missingPort);
        const auto result = factory.fromOption(c.value);
        EXPECT_EQ(kindOf(result), c.kind) << '"' << c.value << '"';
        if (c.kind == Kind::UsageError) {
            EXPECT_NE(result.usageError.find('"' + c.value + '"'), std::string::npos)
                << result.usageError;
            EXPECT_NE(result.usageError.find(OutputFactory::kChoices), std::string::npos);
        } else {
            EXPECT_TRUE(result.usageError.empty());
        }
        // Only the missing parallel port has something to say.
        EXPECT_EQ(reports.size(), c.kind == Kind::Parport ? 1u : 0u) << '"' << c.value << '"';
    }
}

TEST(OutputFactory, ReadsTheOlaUniverseAndFirstChannel) {
    struct Case {
        std::string value;
        unsigned universe, firstChannel;
    };
    const std::vector<Case> cases = {
        {"ola", 1, 1},         {"ola:1", 1, 1},   {"ola:7", 7, 1},
        {"ola:2:505", 2, 505}, {"ola:3:1", 3, 1}, {"ola:4294967295:9", 4294967295u, 9},
        {"ola:01:010", 1, 10},
    };
    for (const Case& c : cases) {
        const auto parsed = OutputChoice::parse(c.value);
        ASSERT_TRUE(parsed.choice) << c.value << ": " << parsed.error;
        EXPECT_EQ(parsed.choice->kind, OutputChoice::Kind::Ola) << c.value;
        EXPECT_EQ(parsed.choice->universe, c.universe) << c.value;
        EXPECT_EQ(parsed.choice->firstChannel, c.firstChannel) << c.value;
        EXPECT_EQ(parsed.choice->olaAddressGiven, c.value != "ola") << c.value;
    }
}

// A bad universe or channel is one sentence that names the value and what would do, and
// nothing is opened or asked.
TEST(OutputFactory, RefusesBadOlaValuesInOneSentence) {
    struct Case {
        std::string value;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"ola:0", "universe must be a number from 1"},
        {"ola:x", "universe must be a number from 1"},
        {"ola:", "universe must be a number from 1"},
        {"ola:-1", "universe must be a number from 1"},
        {"ola:+1", "universe must be a number from 1"},
        {"ola: 1", "universe must be a number from 1"},
        {"ola:4294967296", "universe must be a number from 1"},
        {"ola:1:510", "first channel must be a number from 1 to 505"},
        {"ola:1:506", "first channel must be a number from 1 to 505"},
        {"ola:1:0", "first channel must be a number from 1 to 505"},
        {"ola:1:", "first channel must be a number from 1 to 505"},
        {"ola:1:x", "first channel must be a number from 1 to 505"},
        {"ola::3", "universe must be a number from 1"},
        {"ola:1:2:3", "use ola, ola:UNIVERSE or ola:UNIVERSE:CHANNEL"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> reports;
        const OutputFactory factory([&](const std::string& line) { reports.push_back(line); });
        for (const auto& result :
             {factory.fromOption(c.value), factory.fromOptions({"none", c.value, "none"})}) {
            EXPECT_EQ(result.port, nullptr) << c.value;
            EXPECT_NE(result.usageError.find('"' + c.value + '"'), std::string::npos)
                << result.usageError;
            EXPECT_NE(result.usageError.find(c.says), std::string::npos) << result.usageError;
            EXPECT_EQ(result.usageError.back(), '.');
            EXPECT_EQ(result.usageError.find(". "), std::string::npos) << result.usageError;
        }
        EXPECT_TRUE(reports.empty());
    }
}

TEST(OutputFactory, SeveralOutputsAreOneInTheOrderGiven) {
    TempDir dir;
    const std::string first = dir.file("first");
    const std::string second = dir.file("second");
    std::vector<std::string> reports;
    const OutputFactory factory([&](const std::string& line) { reports.push_back(line); });
    const auto result = factory.fromOptions({"trace:" + first, "none", "trace:" + second});
    ASSERT_NE(result.port, nullptr) << result.usageError;
    result.port->PortOut(kLightPort, 5);
    result.port->PortOut(kLightPort, 0);
    for (const std::string& path : {first, second}) {
        std::ifstream in(path);
        std::string line;
        std::vector<std::string> values;
        while (std::getline(in, line)) {
            values.push_back(line.substr(line.find(' ') + 1));
        }
        EXPECT_EQ(values, (std::vector<std::string>{"888 5", "888 0"})) << path;
    }
    EXPECT_TRUE(reports.empty());

    // An unknown value anywhere refuses the lot, before anything is opened.
    const std::string untouched = dir.file("untouched");
    const auto refused = factory.fromOptions({"trace:" + untouched, "lpt1"});
    EXPECT_EQ(refused.port, nullptr);
    EXPECT_NE(refused.usageError.find("\"lpt1\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(untouched));
}

TEST(OutputFactory, NamedParallelPortIsTheOneOpened) {
    TempDir dir;
    const std::string device = dir.file("parport1");
    std::vector<std::string> reports;
    const OutputFactory factory([&](const std::string& line) { reports.push_back(line); });
    const auto result = factory.fromOption("parport:" + device);
    ASSERT_EQ(kindOf(result), Kind::Parport);
    EXPECT_EQ(static_cast<ParportOutput&>(*result.port).device(), device);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports.front().find(device), std::string::npos);
}

TEST(OutputFactory, DefaultFallsBackToNoneAfterSayingWhyOnce) {
    TempDir dir;
    const std::string device = dir.file("parport0");
    std::vector<std::string> reports;
    const OutputFactory factory([&](const std::string& line) { reports.push_back(line); }, device);
    const auto port = factory.fromDefault();
    ASSERT_NE(port, nullptr);
    EXPECT_NE(dynamic_cast<NullOutput*>(port.get()), nullptr);
    port->PortOut(kLightPort, 3);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports.front().find(device), std::string::npos);
}

// A trace the user asked for and cannot have stops the start: a run without its record is of
// no use to them. A FIFO still waiting for its reader is no such failure.
TEST(OutputFactory, ATraceThatCannotBeWrittenIsAFailureNotAWarning) {
    TempDir dir;
    const std::string missing = dir.file("no-such-dir/trace");
    const std::string untouched = dir.file("untouched");
    std::vector<std::string> reports;
    const OutputFactory factory([&](const std::string& line) { reports.push_back(line); });
    const auto result = factory.fromOptions({"trace:" + untouched, "none", "trace:" + missing});
    EXPECT_EQ(result.port, nullptr);
    EXPECT_TRUE(result.usageError.empty());
    EXPECT_NE(result.failure.find(missing), std::string::npos) << result.failure;
    EXPECT_NE(result.failure.find(std::strerror(ENOENT)), std::string::npos) << result.failure;
    EXPECT_EQ(result.failure.find(". "), std::string::npos) << result.failure;
    EXPECT_TRUE(reports.empty());
}

// With a patch file the patch names the universes: only plain "ola" takes it, and a patch
// without any ola output would be silently unused.
TEST(OutputFactory, APatchGoesWithPlainOlaOnly) {
    const OutputFactory factory([](const std::string&) {}, "/dev/null", 1, DmxPatch::plain(1, 1));
    struct Case {
        std::vector<std::string> values;
        std::string says; // empty: accepted
    };
    const std::vector<Case> cases = {
        {{"ola"}, ""},
        {{"none", "ola"}, ""},
        {{"ola:1"}, "\"ola:1\": the patch file names the universes"},
        {{"ola", "ola:2:5"}, "\"ola:2:5\": the patch file names the universes"},
        {{"none"}, "add --output ola"},
        {{}, "add --output ola"},
    };
    for (const Case& c : cases) {
        const auto result = factory.fromOptions(c.values);
        const std::string shown = ::testing::PrintToString(c.values);
        if (c.says.empty()) {
            EXPECT_NE(result.port, nullptr) << shown << ": " << result.usageError;
        } else {
            EXPECT_EQ(result.port, nullptr) << shown;
            EXPECT_NE(result.usageError.find(c.says), std::string::npos) << result.usageError;
        }
    }
}

TEST(OutputFactory, ReadsTheOlaRpcPortSettingAndTellsABadOne) {
    struct Case {
        const char* setting;
        std::uint16_t port; // 0: refused
    };
    const std::vector<Case> cases = {
        {nullptr, 9010}, {"", 9010}, {"9011", 9011}, {"1", 1},     {"65535", 65535}, {"0", 0},
        {"65536", 0},    {"-1", 0},  {"90x", 0},     {" 9010", 0}, {"0x2332", 0},
    };
    for (const Case& c : cases) {
        const std::string shown = c.setting ? c.setting : "(unset)";
        const auto read = OutputFactory::olaRpcPort(c.setting);
        if (c.port != 0) {
            EXPECT_EQ(read.port, c.port) << shown;
            EXPECT_TRUE(read.error.empty()) << shown << ": " << read.error;
        } else {
            EXPECT_NE(read.error.find("ZRV_OLA_RPC_PORT is \"" + shown + "\""), std::string::npos)
                << read.error;
            EXPECT_EQ(read.error.find(". "), std::string::npos) << read.error;
        }
    }
}

} // namespace
} // namespace zrv
