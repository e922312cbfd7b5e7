// A notification server of the tests' own: takes org.freedesktop.Notifications on the
// session bus and writes each Notify as a line "SUMMARY<TAB>BODY" to the file it is given.
// The file appears once the name is taken, so a test waits on it.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

namespace {

class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationServer(const QString& log) : log_(log) {}

    bool openLog() { return log_.open(QIODevice::WriteOnly | QIODevice::Append); }

public slots:
    uint Notify(const QString& /*app*/, uint /*replaces*/, const QString& /*icon*/,
                const QString& summary, const QString& body, const QStringList& /*actions*/,
                const QVariantMap& /*hints*/, int /*timeout*/) {
        log_.write((summary + QLatin1Char('\t') + body + QLatin1Char('\n')).toUtf8());
        log_.flush();
        return ++last_;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("zrv tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("notification_server");
    }
    void CloseNotification(uint /*id*/) {}

private:
    QFile log_;
    uint last_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: notification_server LOG\n");
        return 2;
    }
    NotificationServer server(QString::fromLocal8Bit(argv[1]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "notification_server: cannot take the name: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    if (!server.openLog())
        return 1;
    return QCoreApplication::exec();
}

#include "notification_server.moc"
