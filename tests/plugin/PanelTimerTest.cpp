#include "BeatDetector.h"
#include "FakeDesk.h"
#include "FakePanel.h"
#include "TempoRegulator.h"
#include "TickRecorder.h"

#include <VirtualClock.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using namespace std::chrono_literals;

// bpm_timer ticks every 1000 ms from the load; peak_timer once, 100 ms after each beat.
TEST(PanelTimerTest, FirstTickAndPeriodAreTheInterval) {
    zrv::VirtualClock clock;
    zrv::TickRecorder timers(clock);
    FakeDesk desk;
    FakePanel panel;
    zrv::BeatDetector detector(timers, desk, panel);
    zrv::TempoRegulator regulator(timers, detector, panel);
    detector.start();

    std::array<std::uint8_t, VIS_SPECTRUM_BINS> loud{};
    loud[0] = 255;
    clock.advance(250ms);
    detector.checkBand(loud); // a beat at 250 ms
    clock.advance(170ms);
    detector.checkBand(loud); // at 420 ms: re-armed at 350 ms, so a second beat
    clock.advance(3000ms - 420ms);

    EXPECT_EQ(timers.ticks[1000ms], (std::vector<zrv::Micros>{1s, 2s, 3s}));
    EXPECT_EQ(timers.ticks[100ms], (std::vector<zrv::Micros>{350ms, 520ms}));
}

} // namespace
