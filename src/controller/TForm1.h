#pragma once

#include "DeskControl.h"
#include "LinkNames.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>

class QPushButton;

namespace zrv {

class LampWidget;
class LedLabelWidget;
class SegmentDisplay;

// The front panel of the desk, one surface among several: it lays out the controls, sends
// their events through the desk's control seam and mirrors the desk's lamps and displays;
// it keeps no state. DeskApplication holds the desk with its timers, outputs and beat
// endpoint.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCaption = kControllerWindowTitle;
    static constexpr int kClientWidth = 478;
    static constexpr int kClientHeight = 286;

    // The caption is the controller window title, under which the beat endpoint is
    // found. control must outlive the window.
    explicit TForm1(DeskControl& control, QWidget* parent = nullptr);
    ~TForm1() override;

    Desk& desk() { return control_.desk(); }

    // The keys a person hits in a hurry (none of them one the panel already answers, Alt +
    // digit): X is FLASH while held; B, F and N are on the window's context menu.

signals:
    // The orderly close has finished and the window is going.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createControls();
    void connectButtons();
    void setTabOrder();
    void addHotkeys();
    void releaseKeyFlash();
    void mirror(const std::string& component);
    void mirrorAll();

    DeskControl& control_;
    Panel::Subscription mirroring_;
    std::map<std::string, LampWidget*, std::less<>> lamps_;
    std::map<std::string, LedLabelWidget*, std::less<>> ledLabels_;
    std::map<std::string, SegmentDisplay*, std::less<>> displays_;
    std::map<std::string, QPushButton*, std::less<>> buttons_;
    bool closing_ = false;
    bool keyFlash_ = false; // FLASH held by the X key
};

} // namespace zrv
