// The player commands against a real, Debian-packaged media player: mpv with mpv-mpris.
#include "MprisPlayerCommands.h"

#include "PrivateSessionBus.h"
#include "QtWaitUntil.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace zrv::test {
namespace {

// One second of a quiet 440 Hz tone, 16-bit mono PCM, for mpv to loop.
bool writeToneWav(const QString& path) {
    constexpr int kRate = 44100;
    std::vector<qint16> samples(kRate);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        samples[i] = qToLittleEndian(
            static_cast<qint16>(3000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * t)));
    }
    const auto dataBytes = static_cast<quint32>(samples.size() * sizeof(qint16));
    QByteArray wav;
    const auto put32 = [&wav](quint32 v) {
        v = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char*>(&v), 4);
    };
    const auto put16 = [&wav](quint16 v) {
        v = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char*>(&v), 2);
    };
    wav.append("RIFF");
    put32(36 + dataBytes);
    wav.append("WAVEfmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(kRate);
    put32(kRate * 2);
    put16(2);
    put16(16);
    wav.append("data");
    put32(dataBytes);
    wav.append(reinterpret_cast<const char*>(samples.data()), dataBytes);

    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

QString mprisScript() {
    for (const char* path : {"/usr/lib/mpv-mpris/mpris.so", "/etc/mpv/scripts/mpris.so"}) {
        if (QFileInfo::exists(QString::fromLatin1(path))) {
            return QString::fromLatin1(path);
        }
    }
    return {};
}

QString playbackStatus(const QDBusConnection& bus, const QString& player) {
    auto get = QDBusMessage::createMethodCall(player, QStringLiteral("/org/mpris/MediaPlayer2"),
                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("Get"));
    get << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("PlaybackStatus");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toString();
}

TEST(MprisRealPlayer, PauseAndPlayChangeThePlaybackStatusOfMpv) {
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (mpv.isEmpty()) {
        GTEST_SKIP() << "mpv is not installed (Debian package mpv)";
    }
    const QString script = mprisScript();
    if (script.isEmpty()) {
        GTEST_SKIP() << "mpv's MPRIS plug-in is not installed (Debian package mpv-mpris)";
    }

    PrivateSessionBus bus;
    ASSERT_TRUE(bus.started());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(writeToneWav(wav));

    QProcess player;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    player.setProcessEnvironment(environment);
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player.setStandardOutputFile(QProcess::nullDevice());
    player.start(mpv, {QStringLiteral("--no-config"), QStringLiteral("--script=") + script,
                       QStringLiteral("--no-video"), QStringLiteral("--ao=null"),
                       QStringLiteral("--idle=no"), QStringLiteral("--loop"),
                       QStringLiteral("--no-terminal"), wav});
    ASSERT_TRUE(player.waitForStarted());

    const QDBusConnection connection = bus.connect(QStringLiteral("commands"));
    MprisPlayerCommands commands(connection);
    QString found;
    const auto statusIs = [&](const char* status) {
        const std::optional<QString> name = commands.FindPlayerWindow();
        found = name.value_or(QString());
        return name && playbackStatus(connection, *name) == QLatin1String(status);
    };

    ASSERT_TRUE(processEventsUntil([&] { return statusIs("Playing"); }))
        << "mpv did not show up as a playing MPRIS player";
    EXPECT_TRUE(found.startsWith(QStringLiteral("org.mpris.MediaPlayer2.mpv")))
        << found.toStdString();

    commands.SendPlayerCommand(kCommandPause);
    EXPECT_TRUE(processEventsUntil([&] { return statusIs("Paused"); }));

    commands.SendPlayerCommand(kCommandPlay);
    EXPECT_TRUE(processEventsUntil([&] { return statusIs("Playing"); }));

    player.terminate();
    player.waitForFinished(5000);
}

} // namespace
} // namespace zrv::test
