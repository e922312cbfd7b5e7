#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace zrv {

// The messages of one OSC packet: the packet itself, or each message of a bundle, nested
// bundles flattened in order. Time tags are not kept: the desk carries out what arrives
// at once, as a person's press would be.
struct OscPacketParts {
    std::vector<std::span<const std::byte>> messages;
    std::string error; // why the packet is no OSC packet; messages is then empty
};

OscPacketParts splitOscPacket(std::span<const std::byte> packet);

} // namespace zrv
