#pragma once

#include "DetectorPanel.h"

namespace zrv::bench {

// The detector panel with its spinners at fixed positions and nothing to draw on:
// the settings a user would make for a track, without a window.
class BenchPanel final : public DetectorPanel {
public:
    explicit BenchPanel(int desiredTempoBpm) : desiredTempoBpm_(desiredTempoBpm) {}

    void showAndRaise() override {}
    void closePanel() override {}
    void showFrame(const Raster&) override {}
    void setBeatLampLit(bool) override {}
    void showMeasuredTempo(const std::string&) override {}

    int desiredTempoBpm() const override { return desiredTempoBpm_; }
    // The panel's start positions: regulation step 1, a frame every 25 ms.
    int regulationStep() const override { return 1; }
    int refreshPeriodMs() const override { return 25; }

private:
    int desiredTempoBpm_;
};

} // namespace zrv::bench
