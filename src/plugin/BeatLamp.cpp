#include "BeatLamp.h"

#include <QPainter>

namespace zrv {

BeatLamp::BeatLamp(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setFixedSize(12, 13);
}

void BeatLamp::setLit(bool lit) {
    if (lit == lit_)
        return;
    lit_ = lit;
    // A beat lasts only 100 ms: show it now, not at some later paint.
    repaint();
}

void BeatLamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor face = lit_ ? colour_ : colour_.darker(400);
    painter.setPen(QColor(96, 96, 96));
    painter.setBrush(face);
    painter.drawEllipse(QRectF(0.5, 1.0, 11.0, 11.0));
    if (lit_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour_.lighter(170));
        painter.drawEllipse(QRectF(3.0, 3.5, 3.0, 3.0));
    }
}

} // namespace zrv
