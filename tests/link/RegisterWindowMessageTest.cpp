/*
 * Checks message numbers against a separately written 32-bit FNV-1a hash, which is itself first
 * checked against known values.
 */
#include "RegisterWindowMessage.h"
#include "LinkNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zrv {
namespace {

// Written apart from the library's own, so a slip in one does not hide in both.
std::uint64_t referenceFnv1a(const std::string& text) {
    std::uint64_t hash = 0x811C9DC5;
    for (unsigned char byte : text) {
        // The product is formed in 64 bits and cut to 32, giving the same wrap-around as 32-bit
        // arithmetic.
        hash = ((hash ^ byte) * 0x01000193) & 0xFFFFFFFF;
    }
    return hash;
}

TEST(RegisterWindowMessage, ReferenceHashMatchesPublishedFnv1aValues) {
    EXPECT_EQ(referenceFnv1a(""), 0x811C9DC5u);
    EXPECT_EQ(referenceFnv1a("a"), 0xE40C292Cu);
    EXPECT_EQ(referenceFnv1a("foobar"), 0xBF9CF968u);
}

TEST(RegisterWindowMessage, IsTheRegisteredRangePlusTheNamesHash) {
    // Bytes above 0x7F would hash differently if read as signed, and the explicit length keeps the
    // NUL inside the name.
    const std::string names[] = {
        kBeatMessageName, "", "a", "foobar", "velmor lighting", std::string("\xFF\x00\x80", 3)};
    for (const std::string& name : names) {
        const std::uint32_t number = RegisterWindowMessage(name);
        // For "a" the hash 0xE40C292C leaves 0x292C, so the number is 0xE92C.
        EXPECT_EQ(number, 0xC000 + referenceFnv1a(name) % 0x4000) << name;
        EXPECT_GE(number, 0xC000u);
        EXPECT_LE(number, 0xFFFFu);
    }
}

TEST(RegisterWindowMessage, SameNameSameNumberEveryTime) {
    EXPECT_EQ(RegisterWindowMessage(kBeatMessageName),
              RegisterWindowMessage(std::string("Velmor ") + "Lighting"));
    // A trailing space counts; names are not trimmed.
    EXPECT_NE(RegisterWindowMessage(kBeatMessageName), RegisterWindowMessage("Velmor Lighting "));
}

} // namespace
} // namespace zrv
