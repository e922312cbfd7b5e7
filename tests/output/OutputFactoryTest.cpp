#include "OutputFactory.h"
#include "NullOutput.h"
#include "ParportOutput.h"
#include "TempDir.h"
#include "TraceOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zrv {
namespace {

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

} // namespace
} // namespace zrv
