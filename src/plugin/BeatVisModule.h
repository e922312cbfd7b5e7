#pragma once

#include "BeatDetector.h"
#include "DetectorPanel.h"
#include "Raster.h"
#include "SpectrumPicture.h"
#include "TempoRegulator.h"

#include <BeatSender.h>
#include <Timer.h>

#include <optional>

namespace zrv {

// The module's logic from load to unload: Init, Render and Quit, with the
// detector and the tempo regulation that run behind the panel.
class BeatVisModule {
public:
    BeatVisModule(TimerFactory& timers, BeatSender& desk, DetectorPanel& panel);

    void Init();
    // Draws the frame, checks the band, and returns the refresh period the
    // player should pace its frames by (latencyMs and delayMs).
    int Render(SpectrumFrame spectrum);
    void Quit();

    bool running() const { return spectrumBitmap_.has_value(); }
    BeatDetector& detector() { return detector_; }
    const BeatDetector& detector() const { return detector_; }
    TempoRegulator& regulator() { return regulator_; }

private:
    DetectorPanel& panel_;
    BeatDetector detector_;
    TempoRegulator regulator_;
    // Exists from Init to Quit only.
    std::optional<Raster> spectrumBitmap_;
};

} // namespace zrv
