#pragma once

#include "MediaTransport.h"
#include "ReportSink.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>

namespace zrv {

// vishost as the media player org.mpris.MediaPlayer2.vishost for as long as this lives.
// Bus calls run on the thread that made the service, which must be the transport's.
// A caller in this process on the same thread must use the same connection (both take
// the session bus): Qt then answers it directly instead of waiting on its own thread.
class MprisService {
public:
    static const QString kServiceName;

    // report hears, in one sentence, why remote control is not available.
    MprisService(MediaTransport& transport, QDBusConnection bus, ReportSink report);
    ~MprisService();
    MprisService(const MprisService&) = delete;
    MprisService& operator=(const MprisService&) = delete;

    bool registered() const { return registered_; }

    // Tells watchers on the bus about a new playback status or volume. Bus calls do
    // this by themselves; the host calls it when playback changes on its own.
    void publishChanges();

private:
    MediaTransport& transport_;
    QDBusConnection bus_;
    std::unique_ptr<QObject> object_;
    bool registered_ = false;
    MediaTransport::Status publishedStatus_;
    double publishedVolume_;
};

} // namespace zrv
