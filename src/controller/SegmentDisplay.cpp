#include "SegmentDisplay.h"

#include <QPainter>
#include <QPolygonF>

#include <array>
#include <cassert>

namespace zrv {

namespace {

// Segments a..g as bits 0..6.
constexpr std::array<unsigned, 10> kDigitSegments = {
    0b0111111, 0b0000110, 0b1011011, 0b1001111, 0b1100110,
    0b1101101, 0b1111101, 0b0000111, 0b1111111, 0b1101111,
};

constexpr int kFrame = 3;

QPolygonF horizontal(qreal left, qreal right, qreal y, qreal t) {
    return QPolygonF({{left, y},
                      {left + t / 2, y - t / 2},
                      {right - t / 2, y - t / 2},
                      {right, y},
                      {right - t / 2, y + t / 2},
                      {left + t / 2, y + t / 2}});
}

QPolygonF vertical(qreal x, qreal top, qreal bottom, qreal t) {
    return QPolygonF({{x, top},
                      {x + t / 2, top + t / 2},
                      {x + t / 2, bottom - t / 2},
                      {x, bottom},
                      {x - t / 2, bottom - t / 2},
                      {x - t / 2, top + t / 2}});
}

} // namespace

SegmentDisplay::SegmentDisplay(int signNumber, QWidget* parent)
    : QWidget(parent), signNumber_(signNumber) {
    assert(signNumber > 0);
}

void SegmentDisplay::setIndicatorstring(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    update();
}

QString SegmentDisplay::shownText() const {
    if (text_.size() >= signNumber_)
        return text_.left(signNumber_);
    return QString(signNumber_ - text_.size(), QLatin1Char(' ')) + text_;
}

void SegmentDisplay::paintDigit(QPainter& painter, const QRectF& cell, QChar character) const {
    const unsigned lit = character.isDigit() ? kDigitSegments[character.digitValue()] : 0;
    const qreal t = std::max<qreal>(3.0, cell.width() / 6.0);
    const qreal gap = 1.0;
    const qreal left = cell.left() + t / 2;
    const qreal right = cell.right() - t / 2;
    const qreal top = cell.top() + t / 2;
    const qreal middle = cell.center().y();
    const qreal bottom = cell.bottom() - t / 2;
    const std::array<QPolygonF, 7> segments = {
        horizontal(left + gap, right - gap, top, t),    // a
        vertical(right, top + gap, middle - gap, t),    // b
        vertical(right, middle + gap, bottom - gap, t), // c
        horizontal(left + gap, right - gap, bottom, t), // d
        vertical(left, middle + gap, bottom - gap, t),  // e
        vertical(left, top + gap, middle - gap, t),     // f
        horizontal(left + gap, right - gap, middle, t), // g
    };
    for (std::size_t s = 0; s < segments.size(); ++s) {
        painter.setBrush(QColor::fromRgb((lit >> s) & 1u ? kLitSegment : kUnlitSegment));
        painter.drawPolygon(segments[s]);
    }
}

void SegmentDisplay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    // Silver frame, sunk into the panel.
    painter.fillRect(all, QColor(192, 192, 192));
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(all.topLeft(), all.topRight());
    painter.drawLine(all.topLeft(), all.bottomLeft());
    painter.setPen(Qt::white);
    painter.drawLine(all.bottomLeft(), all.bottomRight());
    painter.drawLine(all.topRight(), all.bottomRight());
    const QRect inner = all.adjusted(kFrame, kFrame, -kFrame, -kFrame);
    painter.fillRect(inner, Qt::black);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QString shown = shownText();
    const qreal cellWidth = qreal(inner.width()) / signNumber_;
    for (int place = 0; place < signNumber_; ++place) {
        const QRectF cell(inner.left() + place * cellWidth, inner.top(), cellWidth, inner.height());
        paintDigit(painter, cell.adjusted(4, 5, -4, -5), shown.at(place));
    }
}

} // namespace zrv
