#pragma once

#include <QColor>
#include <QWidget>

namespace zrv {

// A round signal lamp, 12 x 13 pixels, in one colour when lit and a dark shade of it when not.
class BeatLamp final : public QWidget {
public:
    explicit BeatLamp(QColor colour, QWidget* parent = nullptr);

    bool lit() const { return lit_; }
    void setLit(bool lit);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
    bool lit_ = false;
};

} // namespace zrv
