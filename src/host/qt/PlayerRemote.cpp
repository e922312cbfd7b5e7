#include "PlayerRemote.h"

#include <QDBusConnection>

namespace zrv {

namespace {
constexpr int kPublishPeriodMs = 250;
}

PlayerRemote::PlayerRemote(MediaTransport& player, std::function<void(const std::string&)> report)
    : service_(player, QDBusConnection::sessionBus(),
               [report](const QString& sentence) { report(sentence.toStdString()); }) {
    QObject::connect(&publishTimer_, &QTimer::timeout, [this] { service_.publishChanges(); });
    publishTimer_.start(kPublishPeriodMs);
}

} // namespace zrv
