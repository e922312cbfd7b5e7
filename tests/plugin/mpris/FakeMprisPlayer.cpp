/*
 * Puts a fake player on the bus for as long as the object lives.
 */
#include "FakeMprisPlayer.h"

#include "FakePlayerAdaptor.h"

namespace zrv::test {
namespace {
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
}

FakeMprisPlayer::FakeMprisPlayer(QDBusConnection bus, const QString& serviceName,
                                 FakePlayerState& state)
    : bus_(std::move(bus)), serviceName_(serviceName), object_(std::make_unique<QObject>()) {
    // The parent object_ owns the adaptor and deletes it.
    new FakePlayerAdaptor(object_.get(), state);
    // The object goes up before the name, so whoever sees the name finds a player behind it.
    registered_ = bus_.registerObject(kPath, object_.get(), QDBusConnection::ExportAdaptors) &&
                  bus_.registerService(serviceName_);
}

FakeMprisPlayer::~FakeMprisPlayer() {
    bus_.unregisterService(serviceName_);
    bus_.unregisterObject(kPath);
}

} // namespace zrv::test
