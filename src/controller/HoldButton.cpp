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
    // Counted by ourselves rather than read from event->buttons(), so a release that
    // arrives without its press cannot end a hold that another button keeps.
    const bool wasHeld = held_ != Qt::NoButton;
    held_ |= event->button();
    if (wasHeld || held_ == Qt::NoButton)
        return;
    setDown(true);
    if (onPress_)
        onPress_();
}

void HoldButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!(held_ & event->button()))
        return;
    held_ &= ~Qt::MouseButtons(event->button());
    if (held_ != Qt::NoButton)
        return;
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
