#include "OscPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zrv {
namespace {

using Bytes = std::vector<std::byte>;

Bytes bytes(std::string_view text) {
    Bytes b;
    for (char c : text)
        b.push_back(std::byte(c));
    return b;
}

// A message's address padded as OSC pads it, with an empty type tag string.
Bytes messageTo(std::string address) {
    Bytes b = bytes(address);
    b.resize((b.size() / 4 + 1) * 4);
    const Bytes tags = bytes(std::string(",\0\0\0", 4));
    b.insert(b.end(), tags.begin(), tags.end());
    return b;
}

Bytes bundleOf(const std::vector<Bytes>& elements) {
    Bytes b = bytes(std::string("#bundle\0", 8));
    b.resize(16, std::byte{0}); // time tag: immediately
    for (const Bytes& e : elements) {
        const auto n = static_cast<std::uint32_t>(e.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back(std::byte((n >> shift) & 0xff));
        b.insert(b.end(), e.begin(), e.end());
    }
    return b;
}

std::vector<std::size_t> sizes(const OscPacketParts& parts) {
    std::vector<std::size_t> s;
    for (auto m : parts.messages)
        s.push_back(m.size());
    return s;
}

TEST(OscPacketTest, BundlesAreFlattenedInOrder) {
    const Bytes a = messageTo("/zrv/a"), bb = messageTo("/zrv/beat"), c = messageTo("/c");
    const Bytes packet = bundleOf({a, bundleOf({bb, c}), bundleOf({})});
    const auto parts = splitOscPacket(packet);
    ASSERT_EQ(parts.error, "");
    EXPECT_EQ(sizes(parts), (std::vector<std::size_t>{a.size(), bb.size(), c.size()}));
    EXPECT_EQ(parts.messages[1].data()[5], std::byte{'b'});
    EXPECT_EQ(sizes(splitOscPacket(a)), std::vector<std::size_t>{a.size()});
}

TEST(OscPacketTest, WhatIsNoPacketIsRefusedWhole) {
    const Bytes good = messageTo("/zrv/beat");
    Bytes cut = bundleOf({good, good});
    cut.resize(cut.size() - 4);
    Bytes oversized = bundleOf({good});
    oversized[19] = std::byte{0x40};
    Bytes deep = good;
    for (int i = 0; i < 9; ++i)
        deep = bundleOf({deep});
    const struct {
        Bytes packet;
        const char* says;
    } cases[] = {
        {{}, "no OSC message"},
        {bytes("hello world!"), "no OSC message"},
        {bytes("/ab"), "no OSC message"},
        {bytes(std::string("#bundle\0", 8)), "cut short"},
        {cut, "wrong size"},
        {oversized, "wrong size"},
        {bundleOf({good, bytes("xx")}), "wrong size"},
        {bundleOf({good, bytes("junk")}), "no OSC message"},
        {deep, "too deep"},
    };
    for (const auto& c : cases) {
        const auto parts = splitOscPacket(c.packet);
        EXPECT_TRUE(parts.messages.empty()) << c.says;
        EXPECT_NE(parts.error.find(c.says), std::string::npos) << parts.error;
    }
}

} // namespace
} // namespace zrv
