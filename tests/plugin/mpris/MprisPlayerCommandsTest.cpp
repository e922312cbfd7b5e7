/*
 * Sends command ids through MprisPlayerCommands over a private session bus and checks what fake
 * players on it were asked to do. It covers the calls the ids turn into, the volume limits, the
 * choice of player, and the cases with no player, no bus or a hung player. The tests read the
 * fakes' records as soon as SendPlayerCommand returns, so a command must have reached its player
 * by then.
 */
#include "MprisPlayerCommands.h"

#include "PlayerPeer.h"
#include "PrivateSessionBus.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zrv::test {
namespace {

QString mprisName(const char* player) {
    return QStringLiteral("org.mpris.MediaPlayer2.") + QLatin1String(player);
}

class MprisPlayerCommandsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.started()) << "dbus-daemon did not start"; }

    // Declared before commands, whose connection is made from it, and so destroyed after it.
    PrivateSessionBus bus;
    MprisPlayerCommands commands{bus.connect(QStringLiteral("commands"))};
};

TEST_F(MprisPlayerCommandsTest, EachCommandIdBecomesItsPlayerCall) {
    PlayerPeer player(bus, mprisName("fake"), QStringLiteral("Playing"), 0.5);
    ASSERT_TRUE(player.registered());

    struct Case {
        std::uint16_t id;
        QStringList calls;
    };
    // A volume step is 0.05, so 0.5 becomes 0.55 or 0.45; a seek goes 5000000 microseconds, or 5
    // seconds, either way.
    const std::vector<Case> cases = {
        {40044, {"Previous"}},    {40045, {"Play"}},         {40046, {"Pause"}},
        {40047, {"Stop"}},        {40048, {"Next"}},         {40058, {"Volume 0.55"}},
        {40059, {"Volume 0.45"}}, {40060, {"Seek 5000000"}}, {40061, {"Seek -5000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        player.state.clearCalls();
        // Back to 0.5 for each case, or volume down would start from the 0.55 left by volume up.
        // Setting the state directly adds no call to the record.
        player.state.setVolume(0.5);
        commands.SendPlayerCommand(c.id);
        EXPECT_EQ(player.state.calls(), c.calls);
    }
}

TEST_F(MprisPlayerCommandsTest, IdsOutsideTheCommandSetSendNothing) {
    PlayerPeer player(bus, mprisName("fake"), QStringLiteral("Playing"));
    // 40043, 40049, 40057 and 40062 lie just outside the two runs of known ids, 40044 to 40048 and
    // 40058 to 40061.
    for (const std::uint16_t id : {0, 273, 40043, 40049, 40057, 40062, 65535}) {
        commands.SendPlayerCommand(id);
    }
    EXPECT_TRUE(player.state.calls().isEmpty());
}

TEST_F(MprisPlayerCommandsTest, VolumeStaysBetweenSilentAndFull) {
    PlayerPeer player(bus, mprisName("fake"), QStringLiteral("Playing"));
    struct Case {
        double before;
        std::uint16_t id;
        double after;
    };
    // 0.98 + 0.05 would be 1.03 and 0.02 - 0.05 would be -0.03; both must be held at the limit.
    for (const Case& c : {Case{0.98, 40058, 1.0}, Case{1.0, 40058, 1.0}, Case{0.02, 40059, 0.0},
                          Case{0.0, 40059, 0.0}}) {
        SCOPED_TRACE(testing::Message() << c.before << " id " << c.id);
        player.state.setVolume(c.before);
        commands.SendPlayerCommand(c.id);
        EXPECT_DOUBLE_EQ(player.state.volume(), c.after);
    }
}

// The playing one is neither first nor last, by name or by registration, so a choice by position
// would fail.
TEST_F(MprisPlayerCommandsTest, ThePlayingPlayerIsChosenOverTheOthers) {
    PlayerPeer alpha(bus, mprisName("alpha"), QStringLiteral("Paused"));
    PlayerPeer beta(bus, mprisName("beta"), QStringLiteral("Playing"));
    PlayerPeer gamma(bus, mprisName("gamma"), QStringLiteral("Stopped"));

    EXPECT_EQ(commands.FindPlayerWindow(), mprisName("beta"));
    commands.SendPlayerCommand(kCommandNext);
    EXPECT_TRUE(alpha.state.calls().isEmpty());
    EXPECT_EQ(beta.state.calls(), QStringList{"Next"});
    EXPECT_TRUE(gamma.state.calls().isEmpty());
}

TEST_F(MprisPlayerCommandsTest, WithoutAPlayingPlayerTheFirstByNameIsChosen) {
    // Registered out of order, and next to a bus name that is no media player.
    PlayerPeer other(bus, QStringLiteral("org.example.Aardvark"), QStringLiteral("Playing"));
    // zulu is registered first, yet bravo sorts first. The Aardvark name sorts before both and
    // says Playing, but lacks the media player prefix.
    PlayerPeer zulu(bus, mprisName("zulu"), QStringLiteral("Stopped"));
    PlayerPeer bravo(bus, mprisName("bravo"), QStringLiteral("Paused"));

    EXPECT_EQ(commands.FindPlayerWindow(), mprisName("bravo"));
}

TEST_F(MprisPlayerCommandsTest, ThePlayerIsLookedUpAfreshForEveryCommand) {
    PlayerPeer alpha(bus, mprisName("alpha"), QStringLiteral("Playing"));
    PlayerPeer beta(bus, mprisName("beta"), QStringLiteral("Paused"));
    commands.SendPlayerCommand(kCommandPause);

    // The two swap roles between commands, so a player remembered from the first one would wrongly
    // get the Stop.
    alpha.state.setStatus(QStringLiteral("Paused"));
    beta.state.setStatus(QStringLiteral("Playing"));
    commands.SendPlayerCommand(kCommandStop);

    EXPECT_EQ(alpha.state.calls(), QStringList{"Pause"});
    EXPECT_EQ(beta.state.calls(), QStringList{"Stop"});
}

TEST_F(MprisPlayerCommandsTest, WithoutAPlayerNothingHappens) {
    EXPECT_EQ(commands.FindPlayerWindow(), std::nullopt);
    for (const std::uint16_t id : {40044, 40045, 40058, 40061}) {
        commands.SendPlayerCommand(id);
    }
}

TEST(MprisPlayerCommandsNoBus, WithoutABusNothingHappens) {
    // A QDBusConnection made from a name nobody has connected is simply not connected.
    MprisPlayerCommands commands(QDBusConnection(QStringLiteral("never-connected")));
    EXPECT_EQ(commands.FindPlayerWindow(), std::nullopt);
    commands.SendPlayerCommand(kCommandPlay);
    commands.SendPlayerCommand(kCommandVolumeUp);
}

// Without a timeout a hung player would hold the panel for the bus default of 25 s;
// the bound here is far above ours and far below that.
constexpr qint64 kFarBelowTheBusDefaultMs = 3000;

TEST_F(MprisPlayerCommandsTest, AHungPlayerCostsNoMoreThanTheTimeout) {
    PlayerPeer hung(bus, mprisName("hung"), QStringLiteral("Playing"));
    hung.hang();

    // Volume up is tried as well because its result depends on the player's current volume, so it
    // has to read before it can write.
    for (const std::uint16_t id : {kCommandPlay, kCommandVolumeUp}) {
        SCOPED_TRACE(id);
        QElapsedTimer elapsed;
        elapsed.start();
        commands.SendPlayerCommand(id);
        EXPECT_LT(elapsed.elapsed(), kFarBelowTheBusDefaultMs);
    }
}

TEST_F(MprisPlayerCommandsTest, AHungPlayerDoesNotKeepCommandsFromThePlayingOne) {
    // Both say Playing and aaa sorts before zzz, so a choice by status and name alone would land
    // on the hung player.
    PlayerPeer hung(bus, mprisName("aaa.hung"), QStringLiteral("Playing"));
    PlayerPeer playing(bus, mprisName("zzz.playing"), QStringLiteral("Playing"));
    hung.hang();

    QElapsedTimer elapsed;
    elapsed.start();
    commands.SendPlayerCommand(kCommandPlay);
    EXPECT_LT(elapsed.elapsed(), kFarBelowTheBusDefaultMs);
    EXPECT_EQ(playing.state.calls(), QStringList{"Play"});
}

} // namespace
} // namespace zrv::test
