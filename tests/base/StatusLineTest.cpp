// The status line as a terminal gets it, and the sentences that must not run on from it.
#include "PseudoTerminal.h"

#include <ReportSink.h>
#include <StatusLine.h>
#include <UniqueFd.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace zrv {
namespace {

using test::PseudoTerminal;

// Standard error sent to fd while it lives, as a program started on that terminal has it.
class StandardErrorTo {
public:
    explicit StandardErrorTo(int fd) : saved_(::dup(STDERR_FILENO)) { ::dup2(fd, STDERR_FILENO); }
    ~StandardErrorTo() { ::dup2(saved_.get(), STDERR_FILENO); }
    StandardErrorTo(const StandardErrorTo&) = delete;
    StandardErrorTo& operator=(const StandardErrorTo&) = delete;

private:
    const UniqueFd saved_;
};

std::string drain(int fd) {
    std::string text;
    char buffer[512];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

TEST(StatusLineTest, OnATerminalTheLineIsRewrittenInPlaceAndLeftStandingOnce) {
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.opened());
    {
        StatusLine status(terminal.fd());
        EXPECT_TRUE(status.onTerminal());
        status.show("120.0 BPM  searching");
        status.show("120.5 BPM  locked");
        status.finish();
        status.finish();
        status.show("again");
    } // the destructor leaves the last one standing too
    EXPECT_EQ(terminal.read(),
              "\r120.0 BPM  searching\033[K\r120.5 BPM  locked\033[K\n\ragain\033[K\n");

    PseudoTerminal untouched;
    { const StatusLine status(untouched.fd()); }
    EXPECT_EQ(untouched.read(), "") << "a line never shown is not left standing";
}

TEST(StatusLineTest, ALogGetsNoStatusLine) {
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_NONBLOCK), 0);
    const UniqueFd readEnd(pipe[0]), writeEnd(pipe[1]);
    {
        StatusLine status(writeEnd.get());
        EXPECT_FALSE(status.onTerminal());
        status.show("120.0 BPM");
    }
    EXPECT_EQ(drain(readEnd.get()), "");
}

TEST(StatusLineTest, ALongLineIsCutToTheTerminalSoItNeverWraps) {
    const std::string ascii(30, 'x');
    std::string accented;
    for (int i = 0; i < 30; ++i)
        accented += "\xc3\xa9"; // é, two bytes
    struct Case {
        std::string text;
        std::string shown; // one column short of the width, 20
    };
    const Case cases[] = {
        {ascii, std::string(19, 'x')},
        {accented, accented.substr(0, 2 * 19)},
        {"short", "short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PseudoTerminal terminal(20);
        StatusLine(terminal.fd()).show(c.text);
        EXPECT_EQ(terminal.read(), "\r" + c.shown + "\033[K\n");
    }
}

TEST(StatusLineTest, ASentenceClearsTheLineAndTheStateIsDrawnAgainBelowIt) {
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.opened());
    {
        const StandardErrorTo onTerminal(terminal.fd());
        StatusLine status(STDERR_FILENO);
        status.show("MIDI clock  120.0 BPM  desk");
        reportOnStandardError("zrvtest", "The clock has stopped.");
        status.show("MIDI, stopped  120.0 BPM  desk");
    }
    EXPECT_EQ(terminal.read(), "\rMIDI clock  120.0 BPM  desk\033[K"
                               "\r\033[Kzrvtest: The clock has stopped.\n"
                               "\rMIDI, stopped  120.0 BPM  desk\033[K\n");

    // In a log the sentence is the plain line.
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_NONBLOCK), 0);
    const UniqueFd readEnd(pipe[0]), writeEnd(pipe[1]);
    {
        const StandardErrorTo inLog(writeEnd.get());
        reportOnStandardError("zrvtest", "The clock has stopped.");
    }
    EXPECT_EQ(drain(readEnd.get()), "zrvtest: The clock has stopped.\n");
}

} // namespace
} // namespace zrv
