#include "MprisPlayerAdaptor.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zrv {

const QDBusObjectPath MprisPlayerAdaptor::kTrackId(QStringLiteral("/org/zrv/vishost/track"));

MprisPlayerAdaptor::MprisPlayerAdaptor(QObject* parent, MediaTransport& transport,
                                       std::function<void()> changed)
    : QDBusAbstractAdaptor(parent), transport_(transport), changed_(std::move(changed)) {}

QString MprisPlayerAdaptor::statusName(MediaTransport::Status status) {
    switch (status) {
    case MediaTransport::Status::Playing:
        return QStringLiteral("Playing");
    case MediaTransport::Status::Paused:
        return QStringLiteral("Paused");
    case MediaTransport::Status::Stopped:
        return QStringLiteral("Stopped");
    }
    Q_UNREACHABLE();
}

void MprisPlayerAdaptor::setVolume(double volume) {
    // NaN has no place between silent and full; the old volume stays.
    if (std::isnan(volume))
        return;
    // Remotes may ask for more than full or less than silent; the transport knows 0..1 only.
    transport_.setVolume(std::clamp(volume, 0.0, 1.0));
    changed_();
}

QVariantMap MprisPlayerAdaptor::metadata() const {
    return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(kTrackId)}};
}

void MprisPlayerAdaptor::Play() {
    transport_.play();
    changed_();
}

void MprisPlayerAdaptor::Pause() {
    transport_.pause();
    changed_();
}

void MprisPlayerAdaptor::PlayPause() {
    if (transport_.status() == MediaTransport::Status::Playing) {
        transport_.pause();
    } else {
        transport_.play();
    }
    changed_();
}

void MprisPlayerAdaptor::Stop() {
    transport_.stop();
    changed_();
}

void MprisPlayerAdaptor::Next() {
    transport_.next();
    changed_();
}

void MprisPlayerAdaptor::Previous() {
    transport_.previous();
    changed_();
}

void MprisPlayerAdaptor::Seek(qlonglong offsetUs) {
    transport_.seek(offsetUs);
    Q_EMIT Seeked(transport_.positionUs());
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs) {
    // A request meant for another track (or from before a track change) is stale.
    if (trackId != kTrackId || positionUs < 0) {
        return;
    }
    Seek(positionUs - transport_.positionUs());
}

} // namespace zrv
