// zrvsync on a terminal, with no JACK server to hear a clock from: its status line says
// whether a desk runs from the start, not only once a beat has been posted, and a change is
// a sentence on a line of its own.
#include "ChildProcess.h"
#include "PseudoTerminal.h"
#include "TempDir.h"

#include <EndpointLocation.h>
#include <LinkNames.h>
#include <WindowEndpoint.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace zrv {
namespace {

using namespace std::chrono_literals;

TEST(ZrvsyncProcessTest, TheDeskIsSeenBeforeAnyBeatAndItsClosingIsSaidOnALineOfItsOwn) {
    const test::TempDir dir;
    std::optional<WindowEndpoint> desk;
    desk.emplace(
        kControllerWindowTitle, [](const std::string&) {},
        EndpointLocation(dir.path().string(), ::getuid()));
    ASSERT_TRUE(desk->receiving());
    test::PseudoTerminal terminal;
    ASSERT_TRUE(terminal.opened());
    const std::map<std::string, std::string> environment = {
        {"XDG_RUNTIME_DIR", dir.path().string()},
        // A server nobody runs, and none started for us: no clock, so no beat, ever.
        {"JACK_DEFAULT_SERVER", "zrvtest-none-" + std::to_string(::getpid())},
        {"JACK_NO_START_SERVER", "1"},
    };
    test::ChildProcess sync(ZRVSYNC_PATH, {"--from", "midi"}, environment, terminal.path());
    ASSERT_TRUE(terminal.readUntil("  desk\033[K", 20s)) << terminal.text();
    EXPECT_EQ(terminal.text().find("no desk"), std::string::npos) << terminal.text();

    desk.reset();
    ASSERT_TRUE(terminal.readUntil("The desk has closed", 20s)) << terminal.text();
    ASSERT_TRUE(terminal.readUntil("no desk\033[K", 20s)) << terminal.text();
    sync.signal(SIGTERM);
    EXPECT_EQ(sync.waitForExit(), 0);
    terminal.read();

    const auto lines = terminal.screenLines();
    ASSERT_EQ(lines.size(), 3u) << terminal.text();
    EXPECT_EQ(lines[0], "zrvsync: No JACK server is running (start JACK, or PipeWire with its JACK "
                        "support), so no MIDI clock can be heard. Waiting for it.");
    EXPECT_EQ(lines[1], "zrvsync: The desk has closed: the beats go nowhere until one starts.");
    EXPECT_EQ(lines[2], "MIDI, waiting for JACK    --- BPM  no desk");
}

} // namespace
} // namespace zrv
