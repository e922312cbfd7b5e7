#pragma once

#include <QColor>
#include <QWidget>

namespace zrv {

// A 12 x 13 round lamp: red, green or yellow, lit or dark.
class LampWidget : public QWidget {
    Q_OBJECT
public:
    enum class Color { Red, Green, Yellow };

    explicit LampWidget(QWidget* parent = nullptr, Color color = Color::Red);

    bool Lit() const { return lit_; }
    void setLit(bool lit);
    Color color() const { return color_; }

    static constexpr int kWidth = 12;
    static constexpr int kHeight = 13;

    // Paints a lamp into the 12 x 13 box at the painter's origin.
    static void paintLamp(class QPainter& painter, Color color, bool lit);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Color color_;
    bool lit_ = false;
};

} // namespace zrv
