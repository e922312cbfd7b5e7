#pragma once

#include "MediaTransport.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

#include <functional>

namespace zrv {

// The transport controls of an MPRIS player, driving vishost's playback.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(bool CanGoNext READ yes)
    Q_PROPERTY(bool CanGoPrevious READ yes)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ yes)
    Q_PROPERTY(bool CanControl READ yes)

public:
    // The one track id we hand out: the transport plays a list but does not name its tracks.
    static const QDBusObjectPath kTrackId;

    // changed runs after every call that may have changed the status or the volume.
    MprisPlayerAdaptor(QObject* parent, MediaTransport& transport, std::function<void()> changed);

    static QString statusName(MediaTransport::Status status);

    QString playbackStatus() const { return statusName(transport_.status()); }
    double volume() const { return transport_.volume(); }
    void setVolume(double volume);
    qlonglong position() const { return transport_.positionUs(); }
    double rate() const { return 1.0; }
    QVariantMap metadata() const;
    bool yes() const { return true; }

public Q_SLOTS:
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next();
    void Previous();
    void Seek(qlonglong offsetUs);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs);

Q_SIGNALS:
    void Seeked(qlonglong positionUs);

private:
    MediaTransport& transport_;
    std::function<void()> changed_;
};

} // namespace zrv
