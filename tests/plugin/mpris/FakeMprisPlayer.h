#pragma once

#include "FakePlayerState.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>

namespace zrv::test {

// A small media player of the test's own on the bus, under the given service name.
// Make and destroy it on the thread that is to answer its calls.
class FakeMprisPlayer {
public:
    FakeMprisPlayer(QDBusConnection bus, const QString& serviceName, FakePlayerState& state);
    ~FakeMprisPlayer();
    FakeMprisPlayer(const FakeMprisPlayer&) = delete;
    FakeMprisPlayer& operator=(const FakeMprisPlayer&) = delete;

    bool registered() const { return registered_; }

private:
    QDBusConnection bus_;
    QString serviceName_;
    std::unique_ptr<QObject> object_;
    bool registered_ = false;
};

} // namespace zrv::test
