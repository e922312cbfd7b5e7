#include "OscPacket.h"

#include <cstdint>
#include <cstring>

namespace zrv {

namespace {

constexpr char kBundleTag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};
constexpr std::size_t kBundleHeader = sizeof kBundleTag + 8; // the tag, then the time tag
// Deeper nesting than any sender needs; a limit keeps a hostile packet from the stack.
constexpr int kMaxDepth = 8;

bool isBundle(std::span<const std::byte> data) {
    return data.size() >= sizeof kBundleTag &&
           std::memcmp(data.data(), kBundleTag, sizeof kBundleTag) == 0;
}

std::uint32_t bigEndian32(const std::byte* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

bool split(std::span<const std::byte> data, int depth, OscPacketParts& parts) {
    if (!isBundle(data)) {
        // A message starts with its address; liblo checks the rest of it.
        if (data.empty() || data.size() % 4 != 0 || data[0] != std::byte{'/'}) {
            parts.error = "is no OSC message";
            return false;
        }
        parts.messages.push_back(data);
        return true;
    }
    if (depth >= kMaxDepth) {
        parts.error = "nests bundles too deep";
        return false;
    }
    if (data.size() < kBundleHeader) {
        parts.error = "is a bundle cut short";
        return false;
    }
    std::size_t at = kBundleHeader;
    while (at < data.size()) {
        if (data.size() - at < 4) {
            parts.error = "is a bundle cut short";
            return false;
        }
        const std::uint32_t size = bigEndian32(data.data() + at);
        at += 4;
        if (size == 0 || size % 4 != 0 || size > data.size() - at) {
            parts.error = "holds an element of a wrong size";
            return false;
        }
        if (!split(data.subspan(at, size), depth + 1, parts))
            return false;
        at += size;
    }
    return true;
}

} // namespace

OscPacketParts splitOscPacket(std::span<const std::byte> packet) {
    OscPacketParts parts;
    if (!split(packet, 0, parts))
        parts.messages.clear();
    return parts;
}

} // namespace zrv
