#include "SpectrumGraph.h"

#include <QPainter>

#include <algorithm>

namespace zrv {

SpectrumGraph::SpectrumGraph(QWidget* parent)
    // RGB32 is what the raster paint engine draws without converting first.
    : QWidget(parent), frame_(kWidth, kHeight, QImage::Format_RGB32) {
    setFixedSize(kWidth, kHeight);
    frame_.fill(Qt::black);
}

void SpectrumGraph::showFrame(const Raster& picture) {
    const int rows = std::min(kHeight, picture.height());
    const int columns = std::min(kWidth, picture.width());
    // Row by row straight from the pixel store: this runs for every frame.
    const Rgb* source = picture.pixels().data();
    for (int y = 0; y < rows; ++y, source += picture.width()) {
        auto* line = reinterpret_cast<QRgb*>(frame_.scanLine(y));
        for (int x = 0; x < columns; ++x)
            line[x] = qRgb(source[x].red, source[x].green, source[x].blue);
    }
    update();
}

void SpectrumGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, frame_);
}

} // namespace zrv
