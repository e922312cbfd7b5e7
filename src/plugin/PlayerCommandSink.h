#pragma once

#include <cstdint>

namespace zrv {

// Player command ids as the plug-in's keys send them.
enum PlayerCommand : std::uint16_t {
    kCommandPrevious = 40044,
    kCommandPlay = 40045,
    kCommandPause = 40046,
    kCommandStop = 40047,
    kCommandNext = 40048,
    kCommandVolumeUp = 40058,
    kCommandVolumeDown = 40059,
    kCommandForward = 40060,
    kCommandRewind = 40061,
};

// Where the panel's keys go: the media player, whatever reaches it.
class PlayerCommandSink {
public:
    virtual ~PlayerCommandSink() = default;
    // Looks the player up afresh and hands it the command; nothing happens without one.
    virtual void SendPlayerCommand(std::uint16_t commandId) = 0;
};

} // namespace zrv
