#pragma once

#include "OscMessage.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace zrv {

// One OSC message to and from its bytes on the wire, through liblo. Any thread.
namespace OscCodec {

// nullopt when the bytes are no well-formed message.
std::optional<OscMessage> decode(std::span<const std::byte> bytes);

// Integers go out as int32, floats as float32, as every tablet app reads them.
std::vector<std::byte> encode(const OscMessage& message);

} // namespace OscCodec

} // namespace zrv
