#pragma once

#include <QPushButton>

#include <functional>

namespace zrv {

// A button that acts while any mouse button holds it down: the first button pressed starts
// the hold and the release of the last one still down ends it. It has no click, so the
// keyboard cannot trigger it.
class HoldButton : public QPushButton {
    Q_OBJECT
public:
    HoldButton(const QString& text, QWidget* parent = nullptr);

    void setHandlers(std::function<void()> onPress, std::function<void()> onRelease);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    std::function<void()> onPress_;
    std::function<void()> onRelease_;
    Qt::MouseButtons held_;
};

} // namespace zrv
