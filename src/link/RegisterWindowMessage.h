#pragma once

#include <cstdint>
#include <string_view>

namespace zrv {

// The number of a named message, the same in every program and every run:
// 0xC000 plus the 32-bit FNV-1a hash of the name's bytes, modulo 0x4000.
// Programs agree on the number by sharing the name, never by writing the number down.
std::uint32_t RegisterWindowMessage(std::string_view name);

} // namespace zrv
