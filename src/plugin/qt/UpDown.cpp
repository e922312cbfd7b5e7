#include "UpDown.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cassert>

namespace zrv {

UpDown::UpDown(QLineEdit* buddy, int minimum, int maximum, int increment, int position,
               QWidget* parent)
    : QWidget(parent), buddy_(buddy), minimum_(minimum), maximum_(maximum), increment_(increment),
      position_(std::clamp(position, minimum, maximum)) {
    assert(buddy && minimum <= maximum && increment > 0);
    setFocusPolicy(Qt::StrongFocus);
    buddy_->setText(QString::number(position_));
    buddy_->installEventFilter(this);
}

void UpDown::setPosition(int position) {
    position = std::clamp(position, minimum_, maximum_);
    if (position == position_)
        return;
    position_ = position;
    buddy_->setText(QString::number(position_));
    emit positionChanged(position_);
}

void UpDown::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (event->position().y() < height() / 2.0)
        stepUp();
    else
        stepDown();
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up) {
            stepUp();
            return true;
        }
        if (key == Qt::Key_Down) {
            stepDown();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int half = height() / 2;
    const QRect upper(0, 0, width(), half);
    const QRect lower(0, half, width(), height() - half);
    for (const QRect& button : {upper, lower}) {
        painter.fillRect(button, QColor(192, 192, 192));
        painter.setPen(Qt::white);
        painter.drawLine(button.topLeft(), button.topRight());
        painter.drawLine(button.topLeft(), button.bottomLeft());
        painter.setPen(QColor(64, 64, 64));
        painter.drawLine(button.bottomLeft(), button.bottomRight());
        painter.drawLine(button.topRight(), button.bottomRight());
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? Qt::black : Qt::gray);
    const int cx = width() / 2;
    const int upY = half / 2;
    const int downY = half + (height() - half) / 2;
    painter.drawPolygon(
        QPolygon({QPoint(cx - 3, upY + 2), QPoint(cx + 3, upY + 2), QPoint(cx, upY - 1)}));
    painter.drawPolygon(
        QPolygon({QPoint(cx - 3, downY - 1), QPoint(cx + 3, downY - 1), QPoint(cx, downY + 2)}));
}

} // namespace zrv
