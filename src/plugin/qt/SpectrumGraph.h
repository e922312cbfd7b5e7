#pragma once

#include "Raster.h"

#include <QImage>
#include <QWidget>

namespace zrv {

// The view graph: shows the top 135 rows of the last frame's picture.
class SpectrumGraph final : public QWidget {
public:
    static constexpr int kWidth = 205;
    static constexpr int kHeight = 135;

    explicit SpectrumGraph(QWidget* parent = nullptr);

    // One copy of the whole frame, so the view never shows half of one.
    void showFrame(const Raster& picture);
    const QImage& frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage frame_;
};

} // namespace zrv
