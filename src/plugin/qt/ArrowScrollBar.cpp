#include "ArrowScrollBar.h"

#include <QKeyEvent>

namespace zrv {

ArrowScrollBar::ArrowScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {}

void ArrowScrollBar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        triggerAction(SliderSingleStepAdd);
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        triggerAction(SliderSingleStepSub);
        event->accept();
        return;
    default:
        QScrollBar::keyPressEvent(event);
    }
}

} // namespace zrv
