#include "SpectrumGraph.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>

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
    // The picture keeps the image's own pixel layout, so a row is one copy.
    static_assert(sizeof(QRgb) == sizeof(std::uint32_t));
    for (int y = 0; y < rows; ++y) {
        const auto source = picture.row(y).first(static_cast<std::size_t>(columns));
        std::copy(source.begin(), source.end(), reinterpret_cast<QRgb*>(frame_.scanLine(y)));
    }
    update();
}

void SpectrumGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, frame_);
}

} // namespace zrv
