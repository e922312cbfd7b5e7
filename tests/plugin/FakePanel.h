#pragma once

#include "DetectorPanel.h"

#include <optional>
#include <string>
#include <vector>

// Records what the logic shows on the panel and serves the spinner positions a test sets.
class FakePanel final : public zrv::DetectorPanel {
public:
    void showAndRaise() override {
        shown = true;
        ++showCalls;
    }
    void closePanel() override { shown = false; }
    void showFrame(const zrv::Raster& picture) override {
        lastFrame = picture;
        ++framesShown;
    }
    void setBeatLampLit(bool lit) override {
        lampLit = lit;
        lampChanges.push_back(lit);
    }
    void showMeasuredTempo(const std::string& text) override { measuredTempo = text; }
    int desiredTempoBpm() const override { return desiredBpm; }
    int regulationStep() const override { return step; }
    int refreshPeriodMs() const override { return refreshMs; }

    int desiredBpm = 60;
    int step = 1;
    int refreshMs = 25;

    bool shown = false;
    int showCalls = 0;
    std::optional<zrv::Raster> lastFrame;
    int framesShown = 0;
    bool lampLit = false;
    std::vector<bool> lampChanges;
    std::string measuredTempo = "000";
};
