#include "LedLabelWidget.h"

#include <QPainter>

namespace zrv {

LedLabelWidget::LedLabelWidget(const QString& caption, LampWidget::Color color, QWidget* parent)
    : QWidget(parent), caption_(caption), color_(color) {}

void LedLabelWidget::setLit(bool lit) {
    if (lit == lit_)
        return;
    lit_ = lit;
    update();
}

void LedLabelWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.save();
    painter.translate(0, (height() - LampWidget::kHeight) / 2);
    LampWidget::paintLamp(painter, color_, lit_);
    painter.restore();
    painter.setPen(QColor(255, 255, 0));
    painter.setFont(font());
    painter.drawText(QRect(LampWidget::kWidth + 3, 0, width() - LampWidget::kWidth - 3, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

} // namespace zrv
