#include "PlayerRemote.h"

#include <QDBusConnection>
#include <utility>

namespace zrv {

namespace {
constexpr int kPublishPeriodMs = 250;
}

PlayerRemote::PlayerRemote(MediaTransport& player, ReportSink report)
    : service_(player, QDBusConnection::sessionBus(), std::move(report)) {
    QObject::connect(&publishTimer_, &QTimer::timeout, [this] { service_.publishChanges(); });
    publishTimer_.start(kPublishPeriodMs);
}

} // namespace zrv
