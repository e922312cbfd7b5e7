#include "BeatDetector.h"
#include "FakeDesk.h"
#include "FakePanel.h"
#include "TempoRegulator.h"

#include <TickRecorder.h>
#include <VirtualClock.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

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
    clock.advanceMs(250);
    detector.checkBand(loud); // a beat at 250 ms
    clock.advanceMs(170);
    detector.checkBand(loud); // at 420 ms: re-armed at 350 ms, so a second beat
    clock.advanceMs(3000 - 420);

    EXPECT_EQ(timers.ticksUs[1000], (std::vector<std::int64_t>{1'000'000, 2'000'000, 3'000'000}));
    EXPECT_EQ(timers.ticksUs[100], (std::vector<std::int64_t>{350'000, 520'000}));
}

} // namespace
