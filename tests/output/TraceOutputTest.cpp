#include "TraceOutput.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zrv {
namespace {

struct Reports {
    std::vector<std::string> lines;
    ReportSink sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TraceOutput, WritesOneDecimalLinePerPortWriteAfterWhatIsAlreadyThere) {
    TempDir dir;
    const std::string path = dir.file("trace");
    std::ofstream(path) << "earlier run\n";
    std::int64_t now = 81503312;
    Reports reports;
    {
        TraceOutput trace(path, reports.sink(), [&now] { return now++; });
        ASSERT_TRUE(trace.isOpen());
        trace.PortOut(kLightPort, 51);
        trace.PortOut(kLightPort, 0);
        trace.PortOut(kLightPort, 255);
    }
    EXPECT_EQ(readAll(path), "earlier run\n"
                             "81503312 888 51\n"
                             "81503313 888 0\n"
                             "81503314 888 255\n");
    EXPECT_TRUE(reports.lines.empty());
}

TEST(TraceOutput, CreatesTheFileReadableByOthers) {
    TempDir dir;
    const std::string path = dir.file("trace");
    const mode_t oldMask = ::umask(022);
    {
        TraceOutput trace(path, [](const std::string&) {});
    }
    ::umask(oldMask);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(TraceOutput, StampsAreMonotonicClockMicrosecondsAndNeverGoBack) {
    TempDir dir;
    const std::string path = dir.file("trace");
    const std::int64_t before = TraceOutput::monotonicMicroseconds();
    {
        TraceOutput trace(path, [](const std::string&) {});
        for (int i = 0; i < 200; ++i) {
            trace.PortOut(kLightPort, static_cast<std::uint8_t>(i));
        }
    }
    const std::int64_t after = TraceOutput::monotonicMicroseconds();

    std::istringstream lines(readAll(path));
    std::int64_t previous = before;
    int count = 0;
    std::int64_t stamp = 0;
    unsigned port = 0;
    unsigned value = 0;
    while (lines >> stamp >> port >> value) {
        EXPECT_GE(stamp, previous);
        EXPECT_LE(stamp, after);
        EXPECT_EQ(port, 888u);
        EXPECT_EQ(value, static_cast<unsigned>(count % 256));
        previous = stamp;
        ++count;
    }
    EXPECT_EQ(count, 200);
}

TEST(TraceOutput, FeedsAReaderOnAFifo) {
    TempDir dir;
    const std::string path = dir.file("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[256];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
    });
    std::int64_t now = 5;
    {
        TraceOutput trace(
            path, [](const std::string&) {}, [&now] { return now++; });
        trace.PortOut(kLightPort, 1);
        trace.PortOut(kLightPort, 128);
    }
    reader.join();
    EXPECT_EQ(received, "5 888 1\n6 888 128\n");
}

TEST(TraceOutput, FifoWhoseReaderLeftIsReportedOnceInsteadOfKillingTheDesk) {
    TempDir dir;
    const std::string path = dir.file("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int readerFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(readerFd, 0);
    Reports reports;
    TraceOutput trace(path, reports.sink());
    ASSERT_TRUE(trace.isOpen());
    ::close(readerFd);

    trace.PortOut(kLightPort, 7);
    trace.PortOut(kLightPort, 8);

    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_NE(reports.lines.front().find(path), std::string::npos);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "no SIGPIPE may be left to fire later";
}

TEST(TraceOutput, UnopenableFileIsReportedOnceAndBehavesAsNone) {
    TempDir dir;
    const std::string path = dir.file("missing-dir/trace");
    Reports reports;
    TraceOutput trace(path, reports.sink());
    EXPECT_FALSE(trace.isOpen());
    trace.PortOut(kLightPort, 1);
    trace.PortOut(kLightPort, 2);
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_NE(reports.lines.front().find(path), std::string::npos);
    EXPECT_NE(reports.lines.front().find(std::strerror(ENOENT)), std::string::npos);
}

} // namespace
} // namespace zrv
