#pragma once

#include "DetectorPanel.h"
#include "SpectrumPicture.h"

#include <BeatSender.h>
#include <Timer.h>

#include <cstdint>
#include <memory>

namespace zrv {

// Looks for beats in the marked band of each frame. After a beat it stays deaf
// until peak_timer re-arms it 100 ms later, so beats are at least that far apart.
class BeatDetector {
public:
    static constexpr Millis kDeadTime{100};
    static constexpr int kLastBandBin = 200;

    BeatDetector(TimerFactory& timers, BeatSender& desk, DetectorPanel& panel);

    // Init's share: the band's right edge, the threshold and the arming go back
    // to their start values; the band's left edge and the count stay.
    void start();
    // One frame's band check; skipped while deaf.
    void checkBand(SpectrumFrame spectrum);
    void peak_timerTimer();

    // Band edges from the two scroll bars: left position, and the band's width.
    void ScrollBar2Change(int leftPosition, int widthPosition);
    void ScrollBar3Change(int widthPosition);

    std::uint8_t threshold() const { return threshold_; }
    void setThreshold(std::uint8_t threshold) { threshold_ = threshold; }
    std::uint8_t bandLeft() const { return bandLeft_; }
    std::uint8_t bandRight() const { return bandRight_; }
    bool armed() const { return armed_; }
    std::int32_t beatCount() const { return beatCount_; }
    void resetBeatCount() { beatCount_ = 0; }

private:
    BeatSender& desk_;
    DetectorPanel& panel_;
    std::unique_ptr<Timer> peak_timer_;
    std::uint8_t threshold_ = 0;
    std::uint8_t bandLeft_ = 0;
    std::uint8_t bandRight_ = 0;
    bool armed_ = false;
    std::int32_t beatCount_ = 0;
};

} // namespace zrv
