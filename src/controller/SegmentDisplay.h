#pragma once

#include <QString>
#include <QWidget>

namespace zrv {

// A seven-segment display with SignNumber digit places in a silver frame. It shows
// its text right-aligned, blank places on the left; of a longer text only the first
// places show. Lit segments are red, unlit ones dark grey on black.
class SegmentDisplay : public QWidget {
    Q_OBJECT
public:
    SegmentDisplay(int signNumber, QWidget* parent = nullptr);

    int SignNumber() const { return signNumber_; }
    QString Indicatorstring() const { return text_; }
    void setIndicatorstring(const QString& text);
    // What the digit places show, one character a place.
    QString shownText() const;

    static constexpr QRgb kUnlitSegment = 0x363636; // 54, 54, 54
    static constexpr QRgb kLitSegment = 0xFF0000;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintDigit(class QPainter& painter, const QRectF& cell, QChar character) const;

    int signNumber_;
    QString text_ = QStringLiteral("00");
};

} // namespace zrv
