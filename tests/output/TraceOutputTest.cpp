#include "TraceOutput.h"
#include "TempDir.h"
#include "TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zrv {
namespace {

using test::readText;
using test::TempDir;

struct Reports {
    std::vector<std::string> lines;
    ReportSink sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

TEST(TraceOutput, WritesOneDecimalLinePerPortWriteAfterWhatIsAlreadyThere) {
    TempDir dir;
    const std::string path = dir.file("trace");
    std::ofstream(path) << "earlier run\n";
    std::int64_t now = 81503312;
    Reports reports;
    {
        TraceOutput trace(path, reports.sink(), [&now] { return MonoTime{Micros{now++}}; });
        ASSERT_TRUE(trace.isOpen());
        trace.PortOut(kLightPort, 51);
        trace.PortOut(kLightPort, 0);
        trace.PortOut(kLightPort, 255);
    }
    EXPECT_EQ(readText(path), "earlier run\n"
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
    const std::int64_t before = monotonicNow().time_since_epoch().count();
    {
        TraceOutput trace(path, [](const std::string&) {});
        for (int i = 0; i < 200; ++i) {
            trace.PortOut(kLightPort, static_cast<std::uint8_t>(i));
        }
    }
    const std::int64_t after = monotonicNow().time_since_epoch().count();

    std::istringstream lines(readText(path));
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
    // The reader is there first: the trace never waits for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::thread reader;
    std::int64_t now = 5;
    {
        TraceOutput trace(
            path, [](const std::string&) {}, [&now] { return MonoTime{Micros{now++}}; });
        // Reads until the trace closes its end.
        reader = std::thread([&] {
            ::fcntl(fd, F_SETFL, 0);
            char buffer[256];
            ssize_t n;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
                received.append(buffer, static_cast<std::size_t>(n));
            }
            ::close(fd);
        });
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

TEST(TraceOutput, UnopenableFileSaysWhyAndBehavesAsNone) {
    TempDir dir;
    const std::string path = dir.file("missing-dir/trace");
    Reports reports;
    TraceOutput trace(path, reports.sink());
    EXPECT_FALSE(trace.isOpen());
    trace.PortOut(kLightPort, 1);
    trace.PortOut(kLightPort, 2);
    EXPECT_TRUE(reports.lines.empty());
    EXPECT_NE(trace.openError().find(path), std::string::npos);
    EXPECT_NE(trace.openError().find(std::strerror(ENOENT)), std::string::npos);
}

// Runs what may block on a thread of its own; if it is still blocked at the deadline,
// unblock() gets it going so the test can fail instead of hang.
template <typename Work, typename Unblock>
bool finishesWithin(std::chrono::milliseconds deadline, Work work, Unblock unblock) {
    std::promise<void> done;
    auto finished = done.get_future();
    std::thread worker([&] {
        work();
        done.set_value();
    });
    const bool inTime = finished.wait_for(deadline) == std::future_status::ready;
    if (!inTime)
        unblock();
    worker.join();
    return inTime;
}

TEST(TraceOutput, AFifoWithoutAReaderIsToldOnceAndTracedAsSoonAsAReaderComes) {
    TempDir dir;
    const std::string path = dir.file("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    Reports reports;
    std::unique_ptr<TraceOutput> trace;
    int lateReader = -1;
    EXPECT_TRUE(finishesWithin(
        std::chrono::seconds(2),
        [&] {
            trace = std::make_unique<TraceOutput>(path, reports.sink(),
                                                  [] { return MonoTime{Micros{42}}; });
        },
        [&] { lateReader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }));
    trace->PortOut(kLightPort, 1);
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_NE(reports.lines.front().find(path + " is a FIFO with no reader"), std::string::npos)
        << reports.lines.front();

    const int reader =
        lateReader >= 0 ? lateReader : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    trace->PortOut(kLightPort, 2);
    char buffer[64] = {};
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(
                                      std::max<ssize_t>(0, ::read(reader, buffer, sizeof buffer)))),
              "42 888 2\n");
    EXPECT_EQ(reports.lines.size(), 1u);
    ::close(reader);
}

TEST(TraceOutput, AReaderThatStopsReadingCostsLinesWithOneWarningNeverTheDesksTime) {
    TempDir dir;
    const std::string path = dir.file("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    Reports reports;
    TraceOutput trace(path, reports.sink(), [] { return MonoTime{Micros{1234567}}; });
    ASSERT_TRUE(trace.isOpen());

    // Far more than the pipe holds, and the reader reads nothing meanwhile.
    std::atomic<bool> writing{true};
    EXPECT_TRUE(finishesWithin(
        std::chrono::seconds(5),
        [&] {
            for (int i = 0; i < 100'000; ++i)
                trace.PortOut(kLightPort, static_cast<std::uint8_t>(i));
            writing = false;
        },
        [&] {
            char sink[4096];
            while (writing)
                (void)::read(reader, sink, sizeof sink);
        }));
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_NE(reports.lines.front().find("does not keep up"), std::string::npos)
        << reports.lines.front();

    // What did get through is whole lines.
    std::string received;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(reader, buffer, sizeof buffer)) > 0)
        received.append(buffer, static_cast<std::size_t>(n));
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), '\n');
    EXPECT_EQ(received.substr(0, 15), "1234567 888 0\n1");
    ::close(reader);
}

} // namespace
} // namespace zrv
