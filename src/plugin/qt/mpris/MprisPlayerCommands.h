#pragma once

#include "MprisPlayerFinder.h"
#include "PlayerCommandSink.h"

#include <QDBusConnection>
#include <QString>
#include <QVariantList>

#include <chrono>
#include <cstdint>
#include <optional>

class QDeadlineTimer;

namespace zrv {

// Turns the panel's player commands into MPRIS calls to the player of the moment.
// Every call waits for the player's answer, but never longer than the timeout, so a
// player that hangs cannot freeze the panel.
class MprisPlayerCommands final : public PlayerCommandSink {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{250};
    static constexpr double kVolumeStep = 0.05;
    static constexpr qint64 kSeekStepUs = 5'000'000;

    // Talks to the session bus; without a running Qt application there is none.
    MprisPlayerCommands();
    explicit MprisPlayerCommands(QDBusConnection bus,
                                 std::chrono::milliseconds timeout = kDefaultTimeout);

    std::optional<QString> FindPlayerWindow() const { return finder_.FindPlayerWindow(); }
    void SendPlayerCommand(std::uint16_t commandId) override;

private:
    void callPlayer(const QString& player, const QString& method, const QVariantList& arguments,
                    const QDeadlineTimer& deadline) const;
    void stepVolume(const QString& player, double step, const QDeadlineTimer& deadline) const;

    QDBusConnection bus_;
    std::chrono::milliseconds timeout_;
    MprisPlayerFinder finder_;
};

} // namespace zrv
