#pragma once

#include "BeatDetector.h"
#include "DetectorPanel.h"

#include <Timer.h>

#include <cstdint>
#include <memory>

namespace zrv {

// Once a second, moves the detector's threshold so that the rate of detected
// beats follows the desired tempo, and shows the tempo measured in that second.
// Runs from load to unload, whether or not the module is started.
class TempoRegulator {
public:
    static constexpr Millis kPeriod{1000};
    static constexpr int kLowestThreshold = 8;
    static constexpr int kHighestThreshold = 250;

    TempoRegulator(TimerFactory& timers, BeatDetector& detector, DetectorPanel& panel);

    void bpm_timerTimer();

    // The regulation's arithmetic: desired is the number of beats wanted per second.
    static std::uint8_t nextThreshold(std::uint8_t threshold, std::int32_t beatCount, int desired,
                                      int step);

private:
    BeatDetector& detector_;
    DetectorPanel& panel_;
    std::unique_ptr<Timer> bpm_timer_;
};

} // namespace zrv
