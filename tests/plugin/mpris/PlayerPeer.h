#pragma once

#include "BusThread.h"
#include "FakeMprisPlayer.h"
#include "FakePlayerState.h"
#include "PrivateSessionBus.h"

#include <memory>

namespace zrv::test {

// A fake player on a thread of its own, so that freezing it hangs this player only.
class PlayerPeer {
public:
    PlayerPeer(PrivateSessionBus& bus, const QString& serviceName, const QString& status,
               double volume = 0.5)
        : state(status, volume) {
        thread_.run([&] {
            player_ = std::make_unique<FakeMprisPlayer>(
                bus.connect(QStringLiteral("peer:") + serviceName), serviceName, state);
        });
    }
    ~PlayerPeer() {
        thread_.thaw();
        thread_.run([this] { player_.reset(); });
    }
    PlayerPeer(const PlayerPeer&) = delete;
    PlayerPeer& operator=(const PlayerPeer&) = delete;

    bool registered() const { return player_ && player_->registered(); }
    // From now on the player takes calls but never answers them.
    void hang() { thread_.freeze(); }

    FakePlayerState state;

private:
    BusThread thread_;
    std::unique_ptr<FakeMprisPlayer> player_;
};

} // namespace zrv::test
