/*
 * Subscribes to a player's PropertiesChanged signal and keeps the changed values in order of
 * arrival.
 */
#include "PropertiesChangedRecorder.h"

namespace zrv::test {

bool PropertiesChangedRecorder::listen(QDBusConnection bus, const QString& service) {
    // Returns false if the subscription fails.
    return bus.connect(service, QStringLiteral("/org/mpris/MediaPlayer2"),
                       QStringLiteral("org.freedesktop.DBus.Properties"),
                       QStringLiteral("PropertiesChanged"), this,
                       SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
}

void PropertiesChangedRecorder::onPropertiesChanged(const QString& interface,
                                                    const QVariantMap& changed,
                                                    const QStringList& /*invalidated*/) {
    // The signal serves every interface of the object and names the one concerned, so changes to
    // others are dropped here.
    if (interface == QLatin1String("org.mpris.MediaPlayer2.Player")) {
        received.push_back(changed);
    }
}

} // namespace zrv::test
