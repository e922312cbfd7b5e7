/*
 * A volume write updates the shared state first, then enters the call record.
 */
#include "FakePlayerAdaptor.h"

namespace zrv::test {

FakePlayerAdaptor::FakePlayerAdaptor(QObject* parent, FakePlayerState& state)
    : QDBusAbstractAdaptor(parent), state_(state) {}

void FakePlayerAdaptor::setVolume(double volume) {
    state_.setVolume(volume);
    state_.record(QStringLiteral("Volume %1").arg(volume));
}

} // namespace zrv::test
