#pragma once

#include "LampWidget.h"

#include <QString>
#include <QWidget>

namespace zrv {

// A lamp with a caption to its right.
class LedLabelWidget : public QWidget {
    Q_OBJECT
public:
    LedLabelWidget(const QString& caption, LampWidget::Color color, QWidget* parent = nullptr);

    bool Lit() const { return lit_; }
    void setLit(bool lit);
    QString caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    LampWidget::Color color_;
    bool lit_ = false;
};

} // namespace zrv
