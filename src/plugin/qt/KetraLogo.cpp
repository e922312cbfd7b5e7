#include "KetraLogo.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>

namespace zrv {

QPixmap KetraLogo::draw() {
    // Drawn on an RGB32 image, the format the panel shows without converting it.
    QImage logo(kSize, kSize, QImage::Format_RGB32);
    logo.fill(Qt::black);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);

    // A small spectrum along the bottom, in the view's green.
    constexpr std::array<int, 9> bars{6, 11, 17, 13, 20, 9, 14, 7, 4};
    for (std::size_t i = 0; i < bars.size(); ++i)
        painter.fillRect(
            QRect(5 + static_cast<int>(i) * 4 + static_cast<int>(i) / 2, 46 - bars[i], 3, bars[i]),
            QColor(0, 128, 0));

    // Beat rings around a red lamp.
    painter.setBrush(Qt::NoBrush);
    for (int ring = 0; ring < 3; ++ring) {
        painter.setPen(QPen(QColor(0, 255, 255, 220 - ring * 70), 1.5));
        const qreal r = 9.0 + ring * 5.0;
        painter.drawArc(QRectF(25 - r, 17 - r, 2 * r, 2 * r), 20 * 16, 140 * 16);
    }
    QRadialGradient glow(QPointF(25, 17), 7, QPointF(23, 15));
    glow.setColorAt(0, QColor(255, 200, 200));
    glow.setColorAt(0.4, QColor(255, 0, 0));
    glow.setColorAt(1, QColor(96, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(25, 17), 6.5, 6.5);

    // The threshold the beats have to clear.
    painter.setPen(QPen(QColor(0, 255, 255), 1));
    painter.drawLine(QPointF(3, 33.5), QPointF(47, 33.5));
    painter.end();
    return QPixmap::fromImage(logo);
}

} // namespace zrv
