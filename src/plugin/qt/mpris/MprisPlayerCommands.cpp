#include "MprisPlayerCommands.h"

#include "MprisBus.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>

#include <algorithm>
#include <utility>

namespace zrv {
namespace {

QDBusConnection sessionBusIfAny() {
    // QtDBus needs a running application; a host without one simply has no player.
    if (QCoreApplication::instance() == nullptr) {
        return QDBusConnection(QStringLiteral("zrv-no-session-bus"));
    }
    return QDBusConnection::sessionBus();
}

// Never 0 or less: D-Bus takes those as "use the default", which is 25 seconds.
int remainingMs(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1));
}

QDBusMessage playerCall(const QString& player, const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(player, mpris::kObjectPath, interface, method);
}

} // namespace

MprisPlayerCommands::MprisPlayerCommands() : MprisPlayerCommands(sessionBusIfAny()) {}

MprisPlayerCommands::MprisPlayerCommands(QDBusConnection bus, std::chrono::milliseconds timeout)
    : bus_(std::move(bus)), timeout_(timeout), finder_(bus_, timeout) {}

void MprisPlayerCommands::SendPlayerCommand(std::uint16_t commandId) {
    QString method;
    QVariantList arguments;
    double volumeStep = 0.0;
    switch (commandId) {
    case kCommandPrevious:
        method = QStringLiteral("Previous");
        break;
    case kCommandPlay:
        method = QStringLiteral("Play");
        break;
    case kCommandPause:
        method = QStringLiteral("Pause");
        break;
    case kCommandStop:
        method = QStringLiteral("Stop");
        break;
    case kCommandNext:
        method = QStringLiteral("Next");
        break;
    case kCommandForward:
        method = QStringLiteral("Seek");
        arguments << qint64{kSeekStepUs};
        break;
    case kCommandRewind:
        method = QStringLiteral("Seek");
        arguments << qint64{-kSeekStepUs};
        break;
    case kCommandVolumeUp:
        volumeStep = kVolumeStep;
        break;
    case kCommandVolumeDown:
        volumeStep = -kVolumeStep;
        break;
    default:
        return; // not a command a player knows
    }

    const std::optional<QString> player = finder_.FindPlayerWindow();
    if (!player) {
        return;
    }
    // The lookup had its own time; the command gets a fresh allowance.
    const QDeadlineTimer deadline(timeout_);
    if (method.isEmpty()) {
        stepVolume(*player, volumeStep, deadline);
    } else {
        callPlayer(*player, method, arguments, deadline);
    }
}

void MprisPlayerCommands::callPlayer(const QString& player, const QString& method,
                                     const QVariantList& arguments,
                                     const QDeadlineTimer& deadline) const {
    QDBusMessage request = playerCall(player, mpris::kPlayerInterface, method);
    request.setArguments(arguments);
    // The answer is not looked at; waiting for it keeps the commands in order.
    bus_.call(request, QDBus::Block, remainingMs(deadline));
}

void MprisPlayerCommands::stepVolume(const QString& player, double step,
                                     const QDeadlineTimer& deadline) const {
    QDBusMessage get = playerCall(player, mpris::kPropertiesInterface, QStringLiteral("Get"));
    get << mpris::kPlayerInterface << QStringLiteral("Volume");
    const QDBusMessage reply = bus_.call(get, QDBus::Block, remainingMs(deadline));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return;
    }
    bool isNumber = false;
    const double volume =
        qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toDouble(&isNumber);
    if (!isNumber || deadline.hasExpired()) {
        return;
    }
    QDBusMessage set = playerCall(player, mpris::kPropertiesInterface, QStringLiteral("Set"));
    set << mpris::kPlayerInterface << QStringLiteral("Volume")
        << QVariant::fromValue(QDBusVariant(std::clamp(volume + step, 0.0, 1.0)));
    bus_.call(set, QDBus::Block, remainingMs(deadline));
}

} // namespace zrv
