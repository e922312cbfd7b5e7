#include "BeatDetector.h"

#include <algorithm>
#include <cassert>

namespace zrv {

BeatDetector::BeatDetector(TimerFactory& timers, BeatSender& desk, DetectorPanel& panel)
    : desk_(desk), panel_(panel),
      peak_timer_(timers.createTimer(TimerKind::Window, kDeadTime, [this] { peak_timerTimer(); })) {
}

void BeatDetector::start() {
    bandRight_ = 5;
    threshold_ = 125;
    armed_ = true;
}

void BeatDetector::checkBand(SpectrumFrame spectrum) {
    if (!armed_)
        return;
    bool beat = false;
    for (int bin = bandLeft_; bin <= bandRight_; ++bin) {
        if (spectrum[static_cast<std::size_t>(bin)] > threshold_)
            beat = true;
    }
    if (!beat)
        return;
    armed_ = false;
    ++beatCount_;
    // The lamp shows the beat before it leaves for the desk.
    desk_.postBeat([this] { panel_.setBeatLampLit(true); });
    peak_timer_->setEnabled(true);
}

void BeatDetector::peak_timerTimer() {
    peak_timer_->setEnabled(false);
    armed_ = true;
    panel_.setBeatLampLit(false);
}

void BeatDetector::ScrollBar2Change(int leftPosition, int widthPosition) {
    assert(leftPosition >= 0 && leftPosition <= kLastBandBin);
    bandLeft_ = static_cast<std::uint8_t>(leftPosition);
    ScrollBar3Change(widthPosition);
}

void BeatDetector::ScrollBar3Change(int widthPosition) {
    assert(widthPosition >= 0 && widthPosition <= kLastBandBin);
    bandRight_ = static_cast<std::uint8_t>(std::min(bandLeft_ + widthPosition, kLastBandBin));
}

} // namespace zrv
