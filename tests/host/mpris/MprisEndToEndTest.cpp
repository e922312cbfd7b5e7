// The plug-in's player commands, looked up and sent as the panel does, reach vishost.
#include "MprisPlayerCommands.h"
#include "MprisServiceFixture.h"

#include <cstdint>
#include <vector>

namespace zrv::test {
namespace {

TEST_F(MprisServiceFixture, ThePanelsCommandsReachVishostsTransport) {
    MprisPlayerCommands commands(caller);
    EXPECT_EQ(commands.FindPlayerWindow(), MprisService::kServiceName);

    struct Case {
        std::uint16_t id;
        QStringList calls;
    };
    const std::vector<Case> cases = {
        {kCommandPrevious, {"previous"}},
        {kCommandPlay, {"play"}},
        {kCommandPause, {"pause"}},
        {kCommandStop, {"stop"}},
        {kCommandNext, {"next"}},
        {kCommandVolumeUp, {"volume 0.55"}},
        {kCommandVolumeDown, {"volume 0.45"}},
        {kCommandForward, {"seek 5000000"}},
        {kCommandRewind, {"seek -5000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        transport.set(MediaTransport::Status::Playing, 20'000'000, 0.5);
        transport.clearCalls();
        commands.SendPlayerCommand(c.id);
        EXPECT_EQ(transport.calls(), c.calls);
    }
}

// In vishost the plug-in's panel and the service share the main thread and the session
// bus connection: a blocking call must not wait on the very thread that is to answer it.
TEST(MprisInOneProcess, ThePanelsCommandsReachVishostOnTheSameThreadAndConnection) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.started());
    const QDBusConnection shared = bus.connect(QStringLiteral("shared"));
    FakeMediaTransport transport;
    QStringList reports;
    const MprisService service(transport, shared, [&](const std::string& sentence) {
        reports.append(QString::fromStdString(sentence));
    });
    ASSERT_TRUE(service.registered()) << reports.join(QLatin1Char(' ')).toStdString();
    MprisPlayerCommands commands(shared);

    EXPECT_EQ(commands.FindPlayerWindow(), MprisService::kServiceName);
    commands.SendPlayerCommand(kCommandPlay);
    commands.SendPlayerCommand(kCommandVolumeUp);
    EXPECT_EQ(transport.calls(), (QStringList{"play", "volume 0.55"}));
}

} // namespace
} // namespace zrv::test
