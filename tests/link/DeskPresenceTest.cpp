// A beat source tells once that no desk takes its beats, and once when that changes, with a
// real desk endpoint coming and going and the looks made on the virtual clock.
#include "DeskPresence.h"
#include "DeskBeatSender.h"
#include "LinkNames.h"
#include "RuntimeDir.h"
#include "WindowEndpoint.h"

#include <VirtualClock.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zrv {
namespace {

struct DeskPresenceTest : ::testing::Test {
    void openDesk() {
        desk.emplace(kControllerWindowTitle, [](const std::string&) {});
    }
    DeskPresence presence() {
        return DeskPresence(clock, DeskBeatSender::deskRunning,
                            [this](const std::string& sentence) { said.push_back(sentence); });
    }
    void aSecond() { clock.advance(DeskPresence::kEvery); }

    const test::RuntimeDir runtime;
    VirtualClock clock;
    std::optional<WindowEndpoint> desk;
    std::vector<std::string> said;
};

const std::string kNone = "No desk is running: the beats go nowhere until one starts.";
const std::string kFound = "Found the desk: the beats reach it now.";
const std::string kClosed = "The desk has closed: the beats go nowhere until one starts.";

TEST_F(DeskPresenceTest, NoDeskIsSaidAtOnceAndOnlyAgainWhenOneCameAndWent) {
    const DeskPresence watching = presence();
    EXPECT_FALSE(watching.found());
    EXPECT_EQ(said, std::vector<std::string>{kNone});
    aSecond();
    aSecond();
    EXPECT_EQ(said.size(), 1u) << "said again: " << said.back();

    openDesk();
    EXPECT_FALSE(watching.found()) << "looked for only once a second";
    aSecond();
    EXPECT_TRUE(watching.found());
    aSecond();
    desk.reset();
    aSecond();
    EXPECT_FALSE(watching.found());
    aSecond();
    EXPECT_EQ(said, (std::vector<std::string>{kNone, kFound, kClosed}));
}

TEST_F(DeskPresenceTest, ADeskThereFromTheStartIsNotWorthASentence) {
    openDesk();
    const DeskPresence watching = presence();
    EXPECT_TRUE(watching.found());
    aSecond();
    EXPECT_TRUE(said.empty()) << said.front();
}

} // namespace
} // namespace zrv
