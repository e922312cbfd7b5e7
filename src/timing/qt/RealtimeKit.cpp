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
// As high as RealtimeKit gives (it allows down to -15 by default), short of the sound servers.
constexpr int kWantedNice = -10;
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

// One request on a private connection: the shared one would outlive this call and the thread
// asking. ask gets the bus and answers the grant; without a bus, the fallback.
template <typename Ask> SchedulingGrant withRealtimeKit(pid_t tid, Ask ask) {
    if (!systemBusMayBeThere())
        return fallback(QStringLiteral("no system bus"));
    const QString name = QStringLiteral("zrv-rtkit-%1").arg(tid);
    SchedulingGrant grant;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SystemBus, name);
        grant = bus.isConnected() ? ask(bus) : fallback(QStringLiteral("no system bus"));
    }
    QDBusConnection::disconnectFromBus(name);
    return grant;
}

QVariant property(QDBusConnection& bus, const char* name) {
    QDBusInterface properties(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                              QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    properties.setTimeout(kBusTimeoutMs);
    const QDBusReply<QDBusVariant> reply = properties.call(
        QStringLiteral("Get"), QString::fromLatin1(kService), QString::fromLatin1(name));
    return reply.isValid() ? reply.value().variant() : QVariant();
}

QDBusMessage callRtkit(QDBusConnection& bus, const char* method, const QVariant& third, pid_t tid) {
    QDBusInterface rtkit(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                         QStringLiteral("org.freedesktop.RealtimeKit1"), bus);
    rtkit.setTimeout(kBusTimeoutMs);
    return rtkit.call(QString::fromLatin1(method),
                      QVariant::fromValue<quint64>(static_cast<quint64>(::getpid())),
                      QVariant::fromValue<quint64>(static_cast<quint64>(tid)), third);
}

} // namespace

SchedulingGrant requestRealtime(pid_t tid) {
    return withRealtimeKit(tid, [tid](QDBusConnection& bus) {
        const QVariant maxPriority = property(bus, "MaxRealtimePriority");
        const QVariant maxRtTimeUs = property(bus, "RTTimeUSecMax");
        if (!maxPriority.isValid() || !maxRtTimeUs.isValid())
            return fallback(QStringLiteral("RealtimeKit does not answer"));
        // RealtimeKit grants only to processes that cap their real-time CPU time, so a
        // runaway real-time thread is stopped by the kernel.
        const rlim_t limit = static_cast<rlim_t>(maxRtTimeUs.toLongLong());
        rlimit current{};
        ::getrlimit(RLIMIT_RTTIME, &current);
        if (current.rlim_max == RLIM_INFINITY || current.rlim_max > limit) {
            const rlimit capped{limit, limit};
            ::setrlimit(RLIMIT_RTTIME, &capped);
        }
        const int priority = std::min(kWantedPriority, maxPriority.toInt());
        const QDBusReply<void> reply =
            callRtkit(bus, "MakeThreadRealtimeWithPID",
                      QVariant::fromValue<quint32>(static_cast<quint32>(priority)), tid);
        if (!reply.isValid())
            return fallback("RealtimeKit refused: " + reply.error().message());
        return SchedulingGrant{true, "the step timer runs with real-time priority " +
                                         std::to_string(priority) + " from RealtimeKit"};
    });
}

bool requestHighPriority(pid_t tid) {
    const auto grant = withRealtimeKit(tid, [tid](QDBusConnection& bus) {
        const QVariant minNice = property(bus, "MinNiceLevel");
        if (!minNice.isValid())
            return fallback(QStringLiteral("RealtimeKit does not answer"));
        const int nice = std::max(kWantedNice, minNice.toInt());
        const QDBusReply<void> reply =
            callRtkit(bus, "MakeThreadHighPriorityWithPID", QVariant::fromValue<qint32>(nice), tid);
        return SchedulingGrant{reply.isValid(), {}};
    });
    return grant.realtime;
}

} // namespace zrv
