#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zrv {

// One posted message as it travels: three unsigned 32-bit values, little-endian,
// message number first, 12 bytes in all.
struct WindowMessage {
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;

    static constexpr std::size_t kWireSize = 12;
    using Wire = std::array<std::byte, kWireSize>;

    Wire toWire() const {
        Wire wire{};
        put(wire, 0, message);
        put(wire, 4, wParam);
        put(wire, 8, lParam);
        return wire;
    }

    static std::optional<WindowMessage> fromWire(std::span<const std::byte> bytes) {
        if (bytes.size() != kWireSize) {
            return std::nullopt;
        }
        return WindowMessage{get(bytes, 0), get(bytes, 4), get(bytes, 8)};
    }

    bool operator==(const WindowMessage&) const = default;

private:
    static void put(Wire& wire, std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            wire[at + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
        }
    }
    static std::uint32_t get(std::span<const std::byte> bytes, std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value |= std::to_integer<std::uint32_t>(bytes[at + i]) << (8 * i);
        }
        return value;
    }
};

} // namespace zrv
