#pragma once

#include "Desk.h"
#include "QtMessageLoop.h"
#include "QtTimerFactory.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QPushButton;

namespace zrv {

class LampWidget;
class LedLabelWidget;
class SegmentDisplay;

// The front panel of the desk. It lays out the controls, forwards their events to
// the desk logic and mirrors the desk's lamps and displays; it keeps no state.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "ZRV-1200 Lighting Desk";
    static constexpr int kClientWidth = 478;
    static constexpr int kClientHeight = 286;

    TForm1(OutputPort& port, std::uint32_t beatMessage, QWidget* parent = nullptr);
    ~TForm1() override;

    Desk& desk() { return *desk_; }

    // Hands a window message to the desk; messages other than the beat are ignored.
    void DefaultHandler(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);

signals:
    // The orderly close has finished and the window is going.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void connectButtons();
    void setTabOrder();
    void mirror(const std::string& component);
    void mirrorAll();

    QtTimerFactory timers_;
    QtMessageLoop loop_;
    std::unique_ptr<Desk> desk_;
    std::map<std::string, LampWidget*, std::less<>> lamps_;
    std::map<std::string, LedLabelWidget*, std::less<>> ledLabels_;
    std::map<std::string, SegmentDisplay*, std::less<>> displays_;
    std::map<std::string, QPushButton*, std::less<>> buttons_;
    bool closing_ = false;
};

} // namespace zrv
