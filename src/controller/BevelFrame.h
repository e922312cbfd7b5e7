#pragma once

#include <QWidget>

namespace zrv {

// A lowered box frame drawn around a group of controls; it takes no input.
class BevelFrame : public QWidget {
    Q_OBJECT
public:
    explicit BevelFrame(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zrv
