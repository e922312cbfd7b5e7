#include "ControlMessage.h"

#include <algorithm>
#include <cassert>

namespace zrv {

std::vector<std::byte> ControlMessage::toWire() const {
    std::vector<std::byte> wire(kMagic.begin(), kMagic.end());
    wire.push_back(static_cast<std::byte>(kind));
    if (kind == Kind::Command) {
        assert(!text.empty() && text.size() <= kMaxText);
        for (char c : text)
            wire.push_back(static_cast<std::byte>(c));
    } else {
        const auto value = static_cast<std::uint64_t>(dueUs);
        for (int i = 0; i < 8; ++i)
            wire.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xFF));
    }
    return wire;
}

bool ControlMessage::isControl(std::span<const std::byte> bytes) {
    return bytes.size() >= kMagic.size() && std::equal(kMagic.begin(), kMagic.end(), bytes.begin());
}

std::optional<ControlMessage> ControlMessage::fromWire(std::span<const std::byte> bytes) {
    if (!isControl(bytes) || bytes.size() < kHeaderSize || bytes.size() > kMaxWireSize)
        return std::nullopt;
    const auto payload = bytes.subspan(kHeaderSize);
    switch (static_cast<Kind>(bytes[kMagic.size()])) {
    case Kind::Command: {
        if (payload.empty())
            return std::nullopt;
        std::string text;
        for (std::byte b : payload) {
            const auto c = std::to_integer<unsigned char>(b);
            if (c < 0x20 && c != '\t')
                return std::nullopt;
            if (c >= 0x7f)
                return std::nullopt;
            text.push_back(static_cast<char>(c));
        }
        return command(std::move(text));
    }
    case Kind::TimedBeat: {
        if (payload.size() != 8)
            return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < 8; ++i)
            value |= std::to_integer<std::uint64_t>(payload[i]) << (8 * i);
        return timedBeat(static_cast<std::int64_t>(value));
    }
    }
    return std::nullopt;
}

} // namespace zrv
