/*
 * Drives the service over the bus and compares what the fake transport recorded, as strings such
 * as "seek 5000000", with what each request should cause. Tests put the transport into a known
 * state with set, send a method call or property access from the client side, then look at the
 * recorded calls, the properties read back or the signals collected by PropertiesChangedRecorder.
 * Anything that touches the service object itself runs on the server thread; the last test needs
 * no bus or server thread.
 */
#include "MprisServiceFixture.h"
#include "PropertiesChangedRecorder.h"
#include "QtWaitUntil.h"

#include <QDBusArgument>
#include <QDBusObjectPath>

#include <limits>
#include <vector>

namespace zrv::test {
namespace {

using Status = MediaTransport::Status;

TEST_F(MprisServiceFixture, PlayerMethodsDriveTheTransport) {
    struct Case {
        Status before;
        const char* method;
        QVariantList arguments;
        QStringList calls;
    };
    // The PlayPause rows differ in their starting state: it pauses from Playing, and plays from
    // both Paused and Stopped.
    const std::vector<Case> cases = {
        {Status::Stopped, "Play", {}, {"play"}},
        {Status::Playing, "Pause", {}, {"pause"}},
        {Status::Playing, "Stop", {}, {"stop"}},
        {Status::Playing, "Next", {}, {"next"}},
        {Status::Playing, "Previous", {}, {"previous"}},
        {Status::Playing, "Seek", {qlonglong{-3'000'000}}, {"seek -3000000"}},
        {Status::Playing, "PlayPause", {}, {"pause"}},
        {Status::Paused, "PlayPause", {}, {"play"}},
        {Status::Stopped, "PlayPause", {}, {"play"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        transport.set(c.before, 10'000'000, 0.5);
        // The rows share one transport whose calls pile up, so each starts from an empty list.
        transport.clearCalls();
        const QDBusMessage reply = callPlayer(QLatin1String(c.method), c.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(transport.calls(), c.calls);
    }
}

TEST_F(MprisServiceFixture, SetPositionMovesOnlyWithinOurTrack) {
    transport.set(Status::Playing, 4'000'000, 0.5);
    callPlayer(QStringLiteral("SetPosition"),
               {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/some/other/track"))),
                qlonglong{9'000'000}});
    // A track id that is not the player's own is ignored without any seek.
    EXPECT_TRUE(transport.calls().isEmpty());

    const QVariant track = playerProperty(QStringLiteral("Metadata"));
    // Metadata is a map inside a variant, which Qt hands over still marshalled as a QDBusArgument,
    // hence the cast before the track id can be read.
    const auto metadata = qdbus_cast<QVariantMap>(track.value<QDBusArgument>());
    const auto trackId = metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
    ASSERT_FALSE(trackId.path().isEmpty());
    callPlayer(QStringLiteral("SetPosition"), {QVariant::fromValue(trackId), qlonglong{9'000'000}});
    // SetPosition names an absolute place but the transport moves by an offset: from 4'000'000 to
    // 9'000'000 is a seek of 5'000'000.
    EXPECT_EQ(transport.calls(), QStringList{"seek 5000000"});
    EXPECT_EQ(playerProperty(QStringLiteral("Position")).toLongLong(), 9'000'000);
}

TEST_F(MprisServiceFixture, PlaybackStatusNamesTheTransportState) {
    for (const auto& [status, name] :
         {std::pair{Status::Playing, "Playing"}, std::pair{Status::Paused, "Paused"},
          std::pair{Status::Stopped, "Stopped"}}) {
        // The property is read afresh by Get, so the new state shows without a publishChanges
        // call.
        transport.set(status, 0, 0.5);
        EXPECT_EQ(playerProperty(QStringLiteral("PlaybackStatus")).toString(), name);
    }
}

TEST_F(MprisServiceFixture, PropertiesDescribeAControllablePlayer) {
    transport.set(Status::Paused, 1'234'567, 0.75);
    EXPECT_EQ(playerProperty(QStringLiteral("Position")).toLongLong(), 1'234'567);
    EXPECT_EQ(playerProperty(QStringLiteral("Volume")).toDouble(), 0.75);
    // A lowest and highest rate of 1.0 tell clients that the speed cannot be changed.
    for (const char* rate : {"Rate", "MinimumRate", "MaximumRate"}) {
        EXPECT_EQ(playerProperty(QLatin1String(rate)).toDouble(), 1.0) << rate;
    }
    for (const char* can :
         {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek", "CanControl"}) {
        EXPECT_EQ(playerProperty(QLatin1String(can)), QVariant(true)) << can;
    }

    const QString root = QStringLiteral("org.mpris.MediaPlayer2");
    EXPECT_EQ(property(root, QStringLiteral("Identity")).toString(), "vishost");
    for (const char* flag : {"CanQuit", "CanRaise", "HasTrackList"}) {
        EXPECT_EQ(property(root, QLatin1String(flag)), QVariant(false)) << flag;
    }
    for (const char* list : {"SupportedUriSchemes", "SupportedMimeTypes"}) {
        EXPECT_TRUE(property(root, QLatin1String(list)).toStringList().isEmpty()) << list;
    }
    // Both are answered normally although CanRaise and CanQuit are false, and the check below
    // shows they leave the transport alone.
    for (const char* method : {"Raise", "Quit"}) {
        EXPECT_EQ(call(root, QLatin1String(method)).type(), QDBusMessage::ReplyMessage) << method;
    }
    EXPECT_TRUE(transport.calls().isEmpty());
}

TEST_F(MprisServiceFixture, VolumeIsWrittenWithinSilentAndFull) {
    // Values outside 0 to 1 are pulled to the nearer end, so 1.7 becomes 1.0 and -0.2 becomes 0.0.
    // NaN compares false with everything and would slip through a plain clamp, so it has a row of
    // its own and must end as silence.
    for (const auto& [asked, set] : {std::pair{0.3, 0.3}, std::pair{1.7, 1.0}, std::pair{-0.2, 0.0},
                                     std::pair{std::numeric_limits<double>::quiet_NaN(), 0.0}}) {
        SCOPED_TRACE(asked);
        const QDBusMessage reply = setPlayerProperty(QStringLiteral("Volume"), asked);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_DOUBLE_EQ(transport.volume(), set);
        EXPECT_DOUBLE_EQ(playerProperty(QStringLiteral("Volume")).toDouble(), set);
    }
    // The calls are not cleared between rows, so this covers the whole loop.
    EXPECT_FALSE(transport.calls().contains(QStringLiteral("volume nan")));
}

TEST_F(MprisServiceFixture, WatchersHearOfStatusAndVolumeChanges) {
    PropertiesChangedRecorder recorder;
    // Subscribing comes before the change, or the first signal could be missed.
    ASSERT_TRUE(recorder.listen(caller, MprisService::kServiceName));
    transport.set(Status::Playing, 0, 0.5);
    server.run([this] { service->publishChanges(); });
    // Signals reach the recorder through this thread's event loop, which has to be run while
    // waiting.
    ASSERT_TRUE(processEventsUntil([&] { return recorder.received.size() == 1; }));
    // The map holds the status alone, although set was given a volume as well.
    EXPECT_EQ(recorder.received[0],
              (QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")}}));

    // Next changes neither; its silence shows as the pause being the very next signal.
    callPlayer(QStringLiteral("Next"));
    // From here on the test calls publishChanges no more; the pause and the volume write are
    // announced without it.
    callPlayer(QStringLiteral("Pause"));
    setPlayerProperty(QStringLiteral("Volume"), 0.25);
    ASSERT_TRUE(processEventsUntil([&] { return recorder.received.size() == 3; }));
    EXPECT_EQ(recorder.received[1],
              (QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")}}));
    EXPECT_EQ(recorder.received[2], (QVariantMap{{QStringLiteral("Volume"), 0.25}}));
}

TEST_F(MprisServiceFixture, ASecondServiceSaysWhyItHasNoControlsAndTheFirstKeepsWorking) {
    std::unique_ptr<MprisService> second;
    QStringList secondReports;
    server.run([&] {
        // Bus names belong to a connection, so the second service needs its own to find the name
        // already taken.
        second = std::make_unique<MprisService>(
            transport, bus.connect(QStringLiteral("second")), [&](const std::string& sentence) {
                secondReports.append(QString::fromStdString(sentence));
            });
    });
    EXPECT_FALSE(second->registered());
    ASSERT_EQ(secondReports.size(), 1);
    EXPECT_TRUE(secondReports[0].contains(MprisService::kServiceName));
    server.run([&] { second.reset(); });

    // Sent after the second service is gone, so its destruction must not have taken the first
    // one's name or object away.
    callPlayer(QStringLiteral("Play"));
    EXPECT_EQ(transport.calls(), QStringList{"play"});
    EXPECT_TRUE(reports.isEmpty());
}

TEST(MprisServiceNoBus, WithoutABusOneSentenceIsReported) {
    FakeMediaTransport transport;
    QStringList reports;
    // Naming a connection that was never opened gives a disconnected QDBusConnection.
    MprisService service(
        transport, QDBusConnection(QStringLiteral("never-connected")),
        [&](const std::string& sentence) { reports.append(QString::fromStdString(sentence)); });
    EXPECT_FALSE(service.registered());
    EXPECT_EQ(reports, QStringList{"Media keys cannot reach vishost: there is no session bus."});
    // Nothing is checked after this; a change and its publishing just have to return when there is
    // no bus.
    transport.play();
    service.publishChanges();
}

} // namespace
} // namespace zrv::test
