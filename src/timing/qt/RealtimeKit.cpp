#include "RealtimeKit.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QVariant>

#include <algorithm>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zrv {

namespace {

constexpr int kWantedPriority = 20;
constexpr int kBusTimeoutMs = 1000;
const char* const kService = "org.freedesktop.RealtimeKit1";
const char* const kPath = "/org/freedesktop/RealtimeKit1";

SchedulingGrant fallback(const QString& why) {
    return {false, "the step timer runs with a short time slice (" + why.toStdString() +
                       "; real-time scheduling comes from the rtkit service on the system bus)"};
}

// Where no system bus can be, Qt's bus machinery (a thread of its own) is not started for
// nothing: the standard socket, unless an address is set.
bool systemBusMayBeThere() {
    if (const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS"); address && *address)
        return true;
    struct stat info {};
    return ::stat("/run/dbus/system_bus_socket", &info) == 0 ||
           ::stat("/var/run/dbus/system_bus_socket", &info) == 0;
}

} // namespace

SchedulingGrant requestRealtime(pid_t tid) {
    if (!systemBusMayBeThere())
        return fallback(QStringLiteral("no system bus"));
    // A private connection: the shared one would outlive this call and the thread asking.
    const QString name = QStringLiteral("zrv-rtkit-%1").arg(tid);
    SchedulingGrant grant;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SystemBus, name);
        if (!bus.isConnected()) {
            grant = fallback(QStringLiteral("no system bus"));
        } else {
            QDBusInterface properties(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                      QStringLiteral("org.freedesktop.DBus.Properties"), bus);
            properties.setTimeout(kBusTimeoutMs);
            const auto get = [&](const char* property) {
                const QDBusReply<QDBusVariant> reply =
                    properties.call(QStringLiteral("Get"), QString::fromLatin1(kService),
                                    QString::fromLatin1(property));
                return reply.isValid() ? reply.value().variant() : QVariant();
            };
            const QVariant maxPriority = get("MaxRealtimePriority");
            const QVariant maxRtTimeUs = get("RTTimeUSecMax");
            if (!maxPriority.isValid() || !maxRtTimeUs.isValid()) {
                grant = fallback(QStringLiteral("RealtimeKit does not answer"));
            } else {
                // RealtimeKit grants only to processes that cap their real-time CPU time, so
                // a runaway real-time thread is stopped by the kernel.
                const rlim_t limit = static_cast<rlim_t>(maxRtTimeUs.toLongLong());
                rlimit current{};
                ::getrlimit(RLIMIT_RTTIME, &current);
                if (current.rlim_max == RLIM_INFINITY || current.rlim_max > limit) {
                    const rlimit capped{limit, limit};
                    ::setrlimit(RLIMIT_RTTIME, &capped);
                }
                QDBusInterface rtkit(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                     QStringLiteral("org.freedesktop.RealtimeKit1"), bus);
                rtkit.setTimeout(kBusTimeoutMs);
                const int priority = std::min(kWantedPriority, maxPriority.toInt());
                const QDBusReply<void> reply =
                    rtkit.call(QStringLiteral("MakeThreadRealtimeWithPID"),
                               QVariant::fromValue<quint64>(static_cast<quint64>(::getpid())),
                               QVariant::fromValue<quint64>(static_cast<quint64>(tid)),
                               QVariant::fromValue<quint32>(static_cast<quint32>(priority)));
                if (reply.isValid())
                    grant = {true, "the step timer runs with real-time priority " +
                                       std::to_string(priority) + " from RealtimeKit"};
                else
                    grant = fallback("RealtimeKit refused: " + reply.error().message());
            }
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return grant;
}

} // namespace zrv
