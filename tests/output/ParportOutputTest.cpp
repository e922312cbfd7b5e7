#include "ParportOutput.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace zrv {
namespace {

using test::TempDir;

struct Reports {
    std::vector<std::string> lines;
    ReportSink sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

TEST(ParportOutput, MissingDeviceIsReportedOnceWithItsFixAndWritesAreDropped) {
    TempDir dir;
    const std::string device = dir.file("parport9");
    Reports reports;
    ParportOutput output(device, reports.sink());

    EXPECT_FALSE(output.isOpen());
    for (int value = 0; value < 3; ++value) {
        output.PortOut(kLightPort, static_cast<std::uint8_t>(value));
    }
    ASSERT_EQ(reports.lines.size(), 1u);
    const std::string& line = reports.lines.front();
    EXPECT_NE(line.find(device), std::string::npos) << line;
    EXPECT_NE(line.find(std::strerror(ENOENT)), std::string::npos) << line;
    EXPECT_NE(line.find("modprobe ppdev"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << "the program adds its own line end";
}

TEST(ParportOutput, FileThatIsNoParallelPortFailsTheClaimOnceAndIsLeftUntouched) {
    TempDir dir;
    const std::string device = dir.file("not-a-port");
    std::ofstream(device) << "";
    Reports reports;
    {
        ParportOutput output(device, reports.sink());
        EXPECT_FALSE(output.isOpen());
        output.PortOut(kLightPort, 255);
        output.PortOut(kLightPort, 0);
    }
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_NE(reports.lines.front().find(device), std::string::npos);
    EXPECT_NE(reports.lines.front().find(std::strerror(ENOTTY)), std::string::npos);
    EXPECT_NE(reports.lines.front().find("not a parallel port"), std::string::npos);
    std::ifstream in(device);
    EXPECT_EQ(in.peek(), std::ifstream::traits_type::eof()) << "nothing may be written to it";
}

TEST(ParportOutput, EachOpenFailureNamesTheDeviceTheReasonAndAFix) {
    struct Case {
        int error;
        const char* fix;
    };
    const Case cases[] = {
        {EACCES, "group lp"},
        {EPERM, "group lp"},
        {ENOENT, "modprobe ppdev"},
        {ENODEV, "modprobe ppdev"},
        {ENXIO, "modprobe ppdev"},
        {EBUSY, "modprobe -r lp"},
        {ENOTTY, "not a parallel port"},
        {EIO, "--output parport:"},
    };
    for (const Case& c : cases) {
        const std::string line = ParportOutput::openFailureMessage("/dev/parport3", c.error);
        EXPECT_NE(line.find("/dev/parport3"), std::string::npos) << line;
        EXPECT_NE(line.find(std::strerror(c.error)), std::string::npos) << line;
        EXPECT_NE(line.find(c.fix), std::string::npos) << line;
        EXPECT_EQ(line.back(), '.') << line;
    }
}

} // namespace
} // namespace zrv
