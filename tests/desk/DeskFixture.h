#pragma once

#include "Desk.h"
#include "RecordingPort.h"
#include "VirtualClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zrv {
// Failure messages name an audio mode by the number its display shows.
inline void PrintTo(AudioMode mode, std::ostream* os) {
    *os << static_cast<int>(mode);
}
} // namespace zrv

namespace zrv::test {

inline constexpr std::uint32_t kBeat = 0xC123;

class DeskTest : public ::testing::Test {
public:
    VirtualClock clock;
    RecordingPort port{clock};
    Desk desk{port, clock, clock, kBeat};

    // The eight monitor lamps as a byte, channel 1 in bit 0.
    std::uint8_t monitor() const {
        unsigned v = 0;
        for (std::size_t k = 0; k < 8; ++k)
            if (desk.panel().zrvch[k].Lit())
                v |= 1u << k;
        return static_cast<std::uint8_t>(v);
    }
    std::string shown(const Display& d) const { return d.shownText(); }

    // Program entry on the keypad: two digits, target left on the program.
    void selectProgram(int program) {
        desk.Button2Click();
        desk.ProcessTastatur(static_cast<std::uint8_t>(program / 10));
        desk.ProcessTastatur(static_cast<std::uint8_t>(program % 10));
    }
    void clearWrites() { port.writes.clear(); }
    std::vector<std::uint8_t> ticks(int n) {
        std::vector<std::uint8_t> out;
        for (int i = 0; i < n; ++i) {
            desk.zrvTimerTimer();
            out.push_back(desk.state().outputByte);
        }
        return out;
    }
    void beat() { ASSERT_TRUE(desk.DefaultHandler(kBeat, 1, 1)); }
};

} // namespace zrv::test
