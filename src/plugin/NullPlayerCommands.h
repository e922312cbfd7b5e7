#pragma once

#include "PlayerCommandSink.h"

namespace zrv {

// Where the keys go when this build has no way to reach a player.
class NullPlayerCommands final : public PlayerCommandSink {
public:
    void SendPlayerCommand(std::uint16_t) override {}
};

} // namespace zrv
