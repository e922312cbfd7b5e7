#pragma once

#include "PlayerCommandSink.h"

#include <cstdint>

namespace zrv {

// Turns keys pressed on the panel into player commands.
class PlayerKeys {
public:
    explicit PlayerKeys(PlayerCommandSink& player) : player_(player) {}

    // Only the key code counts; Shift, Ctrl and Alt are not looked at.
    void FormKeyDown(std::uint16_t virtualKey) const;

private:
    PlayerCommandSink& player_;
};

} // namespace zrv
