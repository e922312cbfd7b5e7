#pragma once

#include "Raster.h"

#include <string>

namespace zrv {

// What the detector and the tempo regulation see of the panel form2: the
// controls they read and the ones they show their state on.
class DetectorPanel {
public:
    virtual ~DetectorPanel() = default;

    virtual void showAndRaise() = 0;
    virtual void closePanel() = 0;
    // Copies the whole picture into graph in one go; graph shows its top rows only.
    virtual void showFrame(const Raster& picture) = 0;
    // LED1.
    virtual void setBeatLampLit(bool lit) = 0;
    // Edit1.
    virtual void showMeasuredTempo(const std::string& text) = 0;

    // UpDown1: beats per minute, 60..420 in steps of 60.
    virtual int desiredTempoBpm() const = 0;
    // UpDown2: 1..5.
    virtual int regulationStep() const = 0;
    // UpDown3: milliseconds, 25..100.
    virtual int refreshPeriodMs() const = 0;
};

} // namespace zrv
