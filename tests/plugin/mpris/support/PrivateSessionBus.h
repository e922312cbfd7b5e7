#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace zrv::test {

// A dbus-daemon of the test's own, so that parallel tests never see each other's players.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool started() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }

    // A new connection to the bus; connectionName must be unique in the process.
    QDBusConnection connect(const QString& connectionName);

private:
    QProcess daemon_;
    QString address_;
    QStringList connectionNames_;
};

} // namespace zrv::test
