#include "PlayerKeys.h"
#include "RecordingPlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct KeyCase {
    std::uint16_t key;
    std::vector<std::uint16_t> commands;
};

class PlayerKeysTest : public testing::TestWithParam<KeyCase> {};

TEST_P(PlayerKeysTest, EachKeySendsItsCommandsOneByOne) {
    RecordingPlayer player;
    zrv::PlayerKeys keys(player);
    keys.FormKeyDown(GetParam().key);
    EXPECT_EQ(player.sent, GetParam().commands);
}

INSTANTIATE_TEST_SUITE_P(
    KeyTable, PlayerKeysTest,
    testing::Values(KeyCase{0x25, {40061}}, KeyCase{0x27, {40060}},
                    KeyCase{0x26, {40058, 40058, 40058}}, KeyCase{0x28, {40059, 40059, 40059}},
                    KeyCase{'Y', {40044}}, KeyCase{'Z', {40044}}, KeyCase{'X', {40045}},
                    KeyCase{'C', {40046}}, KeyCase{'V', {40047}}, KeyCase{'B', {40048}},
                    // Keys outside the table, lower-case codes included, send nothing.
                    KeyCase{'A', {}}, KeyCase{'N', {}}, KeyCase{'b', {}}, KeyCase{0x20, {}},
                    KeyCase{0x0D, {}}, KeyCase{0, {}}, KeyCase{0x24, {}}, KeyCase{0x29, {}}));

} // namespace
