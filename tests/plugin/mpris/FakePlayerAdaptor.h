/*
 * Answers D-Bus calls for a fake player by writing each slot call as text into a shared
 * FakePlayerState. Property reads come from the same state, so a test can change the status or
 * volume while the player is up.
 */
#pragma once

#include "FakePlayerState.h"

#include <QDBusAbstractAdaptor>

namespace zrv::test {

// The player interface of a fake media player: records every call it gets.
class FakePlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)

public:
    FakePlayerAdaptor(QObject* parent, FakePlayerState& state);

    QString playbackStatus() const { return state_.status(); }
    double volume() const { return state_.volume(); }
    void setVolume(double volume);

public Q_SLOTS:
    void Play() { state_.record(QStringLiteral("Play")); }
    void Pause() { state_.record(QStringLiteral("Pause")); }
    void Stop() { state_.record(QStringLiteral("Stop")); }
    void Next() { state_.record(QStringLiteral("Next")); }
    void Previous() { state_.record(QStringLiteral("Previous")); }
    // The offset is in microseconds and keeps its sign: five seconds back is recorded as "Seek
    // -5000000".
    void Seek(qlonglong offsetUs) { state_.record(QStringLiteral("Seek %1").arg(offsetUs)); }

private:
    // Held by reference, so the state must outlive the adaptor.
    FakePlayerState& state_;
};

} // namespace zrv::test
