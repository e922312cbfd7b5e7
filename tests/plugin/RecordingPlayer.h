#pragma once

#include "PlayerCommandSink.h"

#include <cstdint>
#include <vector>

// Notes every command the panel's keys send.
class RecordingPlayer final : public zrv::PlayerCommandSink {
public:
    void SendPlayerCommand(std::uint16_t commandId) override { sent.push_back(commandId); }
    std::vector<std::uint16_t> sent;
};
