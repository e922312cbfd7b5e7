#pragma once

#include <QDBusConnection>
#include <QString>

#include <chrono>
#include <optional>

namespace zrv {

// Picks the media player that the panel's keys talk to.
class MprisPlayerFinder {
public:
    // timeout bounds the whole lookup, so a player that never answers cannot hold us up.
    MprisPlayerFinder(QDBusConnection bus, std::chrono::milliseconds timeout);

    // The bus name of the player that is playing; else the first player by name; else none.
    std::optional<QString> FindPlayerWindow() const;

private:
    QDBusConnection bus_;
    std::chrono::milliseconds timeout_;
};

} // namespace zrv
