#pragma once

#include "Desk.h"
#include "LinkNames.h"
#include "QtMessageLoop.h"
#include "QtTimerFactory.h"
#include "QtWindowEndpoint.h"
#include "ReportSink.h"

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
    static constexpr const char* kCaption = kControllerWindowTitle;
    static constexpr int kClientWidth = 478;
    static constexpr int kClientHeight = 286;

    // The window opens its beat endpoint under its caption; problems doing so (another
    // desk running, an unsafe runtime directory) are told through report.
    TForm1(OutputPort& port, std::uint32_t beatMessage, ReportSink report = {},
           QWidget* parent = nullptr);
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
    std::unique_ptr<QtWindowEndpoint> endpoint_;
    bool closing_ = false;
};

} // namespace zrv
