#include "TempoRegulator.h"

#include <algorithm>
#include <string>

namespace zrv {

TempoRegulator::TempoRegulator(TimerFactory& timers, BeatDetector& detector, DetectorPanel& panel)
    : detector_(detector), panel_(panel),
      bpm_timer_(timers.createTimer(TimerKind::Window, kPeriod, [this] { bpm_timerTimer(); })) {
    bpm_timer_->setEnabled(true);
}

std::uint8_t TempoRegulator::nextThreshold(std::uint8_t threshold, std::int32_t beatCount,
                                           int desired, int step) {
    // Wider than the threshold's 8 bits, so a step past either end clamps instead of wrapping.
    int change = 0;
    if (beatCount > desired + 2)
        change = 2 * step;
    else if (beatCount > desired)
        change = step;
    else if (beatCount < desired - 2)
        change = -2 * step;
    else if (beatCount < desired)
        change = -step;
    return static_cast<std::uint8_t>(
        std::clamp(threshold + change, kLowestThreshold, kHighestThreshold));
}

void TempoRegulator::bpm_timerTimer() {
    const int desired = panel_.desiredTempoBpm() / 60;
    const int step = panel_.regulationStep();
    const std::int32_t beats = detector_.beatCount();
    detector_.setThreshold(nextThreshold(detector_.threshold(), beats, desired, step));
    panel_.showMeasuredTempo(std::to_string(beats * 60));
    detector_.resetBeatCount();
}

} // namespace zrv
