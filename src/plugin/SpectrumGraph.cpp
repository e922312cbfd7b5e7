#include "SpectrumGraph.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace zrv {

SpectrumGraph::SpectrumGraph(QWidget* parent)
    : QWidget(parent), frame_(kWidth, kHeight, QImage::Format_RGB888) {
    setFixedSize(kWidth, kHeight);
    frame_.fill(Qt::black);
}

void SpectrumGraph::showFrame(const Raster& picture) {
    static_assert(sizeof(Rgb) == 3, "a raster row is copied as packed RGB bytes");
    const int rows = std::min(kHeight, picture.height());
    const int columns = std::min(kWidth, picture.width());
    const Rgb* source = picture.pixels().data();
    for (int y = 0; y < rows; ++y)
        std::memcpy(frame_.scanLine(y), source + static_cast<std::ptrdiff_t>(y) * picture.width(),
                    static_cast<std::size_t>(columns) * sizeof(Rgb));
    update();
}

void SpectrumGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, frame_);
}

} // namespace zrv
