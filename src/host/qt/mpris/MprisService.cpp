#include "MprisService.h"

#include "MprisPlayerAdaptor.h"
#include "MprisRootAdaptor.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace zrv {
namespace {
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
}

const QString MprisService::kServiceName = QStringLiteral("org.mpris.MediaPlayer2.vishost");

MprisService::MprisService(MediaTransport& transport, QDBusConnection bus, ReportSink report)
    : transport_(transport), bus_(std::move(bus)), object_(std::make_unique<QObject>()),
      publishedStatus_(transport.status()), publishedVolume_(transport.volume()) {
    new MprisRootAdaptor(object_.get());
    new MprisPlayerAdaptor(object_.get(), transport_, [this] { publishChanges(); });

    if (!bus_.isConnected()) {
        report("Media keys cannot reach vishost: there is no session bus.");
        return;
    }
    if (!bus_.registerObject(kObjectPath, object_.get(), QDBusConnection::ExportAdaptors)) {
        report("Media keys cannot reach vishost: its player object could not be put on the "
               "session bus.");
        return;
    }
    if (!bus_.registerService(kServiceName)) {
        bus_.unregisterObject(kObjectPath);
        report("Media keys cannot reach vishost: another program, perhaps a second vishost, "
               "already uses the name " +
               kServiceName.toStdString() + " on the session bus.");
        return;
    }
    registered_ = true;
}

MprisService::~MprisService() {
    if (registered_) {
        bus_.unregisterService(kServiceName);
        bus_.unregisterObject(kObjectPath);
    }
}

void MprisService::publishChanges() {
    QVariantMap changed;
    const MediaTransport::Status status = transport_.status();
    if (status != publishedStatus_) {
        publishedStatus_ = status;
        changed.insert(QStringLiteral("PlaybackStatus"), MprisPlayerAdaptor::statusName(status));
    }
    const double volume = transport_.volume();
    if (volume != publishedVolume_) {
        publishedVolume_ = volume;
        changed.insert(QStringLiteral("Volume"), volume);
    }
    if (changed.isEmpty() || !registered_) {
        return;
    }
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    bus_.send(signal);
}

} // namespace zrv
