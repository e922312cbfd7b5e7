#include "LampWidget.h"

#include <QPainter>
#include <QRadialGradient>

namespace zrv {

namespace {
QColor litColor(LampWidget::Color color) {
    switch (color) {
    case LampWidget::Color::Green:
        return {0, 255, 0};
    case LampWidget::Color::Yellow:
        return {255, 255, 0};
    case LampWidget::Color::Red:
        break;
    }
    return {255, 0, 0};
}
} // namespace

LampWidget::LampWidget(QWidget* parent, Color color) : QWidget(parent), color_(color) {
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void LampWidget::setLit(bool lit) {
    if (lit == lit_)
        return;
    lit_ = lit;
    update();
}

void LampWidget::paintLamp(QPainter& painter, Color color, bool lit) {
    const QColor base = litColor(color);
    // A dark lamp still shows its colour, the way an unlit LED does.
    const QColor face = lit ? base : base.darker(400);
    QRadialGradient glow(QPointF(4.5, 4.5), 7.0);
    glow.setColorAt(0.0, lit ? QColor(255, 255, 255) : face.lighter(160));
    glow.setColorAt(0.45, face);
    glow.setColorAt(1.0, face.darker(150));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.setBrush(glow);
    painter.drawEllipse(QRectF(0.5, 1.0, 11.0, 11.0));
    painter.restore();
}

void LampWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLamp(painter, color_, lit_);
}

} // namespace zrv
