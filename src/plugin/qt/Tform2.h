#pragma once

#include "DetectorPanel.h"

#include <QWidget>

#include <cstdint>

class QLineEdit;
class QScrollBar;

namespace zrv {

class LampWidget;
class SpectrumGraph;
class UpDown;

// The panel form2: lays out its controls, shows what the detector and the
// regulation tell it, and forwards the scroll bars and keys as its handlers.
class Tform2 final : public QWidget, public DetectorPanel {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 276;
    static constexpr int kClientHeight = 204;

    explicit Tform2(QWidget* parent = nullptr);

    void showAndRaise() override;
    void closePanel() override;
    void showFrame(const Raster& picture) override;
    void setBeatLampLit(bool lit) override;
    void showMeasuredTempo(const std::string& text) override;
    int desiredTempoBpm() const override;
    int regulationStep() const override;
    int refreshPeriodMs() const override;

signals:
    void ScrollBar2Change(int leftPosition, int widthPosition);
    void ScrollBar3Change(int widthPosition);
    // The key's code as the original platform numbered it; keys we have no code for are not passed
    // on.
    void FormKeyDown(std::uint16_t virtualKey);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    SpectrumGraph* graph_;
    QScrollBar* scrollBar2_;
    QScrollBar* scrollBar3_;
    QLineEdit* edit1_;
    LampWidget* led1_;
    UpDown* upDown1_;
    UpDown* upDown2_;
    UpDown* upDown3_;
};

} // namespace zrv
