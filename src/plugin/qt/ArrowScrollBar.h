#pragma once

#include <QScrollBar>

namespace zrv {

// A horizontal scroll bar whose arrow keys run as on a platform scroll bar: Right and Down
// move it by +1, Left and Up by -1. Qt's own bar inverts its key controls so that a
// vertical bar scrolls the right way, which turns a horizontal one's round.
class ArrowScrollBar final : public QScrollBar {
public:
    explicit ArrowScrollBar(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace zrv
