#include "MprisPlayerFinder.h"

#include "MprisBus.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace zrv {
namespace {

// Never 0 or less: D-Bus takes those as "use the default", which is 25 seconds.
int remainingMs(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1));
}

QStringList playerNames(const QDBusConnection& bus, const QDeadlineTimer& deadline) {
    const auto request = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    const QDBusMessage reply = bus.call(request, QDBus::Block, remainingMs(deadline));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    QStringList names = reply.arguments().constFirst().toStringList();
    names.removeIf([](const QString& name) { return !name.startsWith(mpris::kServicePrefix); });
    names.sort();
    return names;
}

} // namespace

MprisPlayerFinder::MprisPlayerFinder(QDBusConnection bus, std::chrono::milliseconds timeout)
    : bus_(std::move(bus)), timeout_(timeout) {}

std::optional<QString> MprisPlayerFinder::FindPlayerWindow() const {
    if (!bus_.isConnected()) {
        return std::nullopt;
    }
    const QDeadlineTimer deadline(timeout_);
    const QStringList names = playerNames(bus_, deadline);
    if (names.isEmpty()) {
        return std::nullopt;
    }

    // Ask every player at once, so a hung one costs the timeout once, not once per player.
    std::vector<QDBusPendingCall> statuses;
    statuses.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names) {
        auto request = QDBusMessage::createMethodCall(
            name, mpris::kObjectPath, mpris::kPropertiesInterface, QStringLiteral("Get"));
        request << mpris::kPlayerInterface << QStringLiteral("PlaybackStatus");
        statuses.push_back(bus_.asyncCall(request, remainingMs(deadline)));
    }
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        QDBusPendingReply<QDBusVariant> status = statuses[i];
        status.waitForFinished();
        if (status.isValid() && status.value().variant().toString() == QLatin1String("Playing")) {
            return names[static_cast<qsizetype>(i)];
        }
    }
    return names.constFirst();
}

} // namespace zrv
