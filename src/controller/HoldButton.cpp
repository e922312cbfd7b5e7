#include "HoldButton.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace zrv {

HoldButton::HoldButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void HoldButton::setHandlers(std::function<void()> onPress, std::function<void()> onRelease) {
    onPress_ = std::move(onPress);
    onRelease_ = std::move(onRelease);
}

void HoldButton::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // Only the left button holds it: another button pressed or released meanwhile must
    // neither start a second hold nor end the one that is running.
    if (event->button() != Qt::LeftButton || held_)
        return;
    held_ = true;
    setDown(true);
    if (onPress_)
        onPress_();
}

void HoldButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || !held_)
        return;
    held_ = false;
    setDown(false);
    if (onRelease_)
        onRelease_();
}

void HoldButton::keyPressEvent(QKeyEvent* event) {
    // Space and Enter would "click" a push button; this one has no click.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter || event->key() == Qt::Key_Select) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HoldButton::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

} // namespace zrv
