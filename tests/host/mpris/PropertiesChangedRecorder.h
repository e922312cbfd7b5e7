#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace zrv::test {

// Collects the PropertiesChanged signals a player sends, on the test's thread.
class PropertiesChangedRecorder : public QObject {
    Q_OBJECT

public:
    bool listen(QDBusConnection bus, const QString& service);

    std::vector<QVariantMap> received;

public Q_SLOTS:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);
};

} // namespace zrv::test
