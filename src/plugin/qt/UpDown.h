#pragma once

#include <QLineEdit>
#include <QWidget>

namespace zrv {

// A spinner beside a read-only edit (its buddy): two arrow buttons that move a
// position within a range, stop at its ends, and write it into the buddy as
// plain decimal. The up and down keys work while the buddy has the focus.
class UpDown final : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit* buddy, int minimum, int maximum, int increment, int position,
           QWidget* parent = nullptr);

    int position() const { return position_; }
    void setPosition(int position);
    void stepUp() { setPosition(position_ + increment_); }
    void stepDown() { setPosition(position_ - increment_); }

signals:
    void positionChanged(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A sibling on the same form, made before this spinner and so gone only with the form.
    QLineEdit* const buddy_;
    const int minimum_;
    const int maximum_;
    const int increment_;
    int position_;
};

} // namespace zrv
