#include "imageio/view_renderer.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <stdexcept>
#include <string>

#include "document/progress.h"

namespace mz {

namespace {

const QColor kLineColor(255, 0, 0);
const QColor kConnectionColor(0, 255, 255);
constexpr int kLabelPointSize = 10;

// Writes the raster window straight into the image rows, three bytes a pixel.
// Stroke (0) becomes black and background (1) white: each byte is b * 255.
void PaintRaster(QImage& image, const PixelGrid& pixels, int h, int v) {
    const int width = image.width();
    const int height = image.height();
    for (int r = 0; r < height; ++r) {
        uchar* row = image.scanLine(r);
        for (int c = 0; c < width; ++c) {
            const auto value = static_cast<uchar>(pixels[h + c][v + r] * 255);
            row[3 * c] = value;
            row[3 * c + 1] = value;
            row[3 * c + 2] = value;
        }
    }
}

QPoint OnView(Hbod2D p, int h, int v) { return QPoint(p.x - h, p.y - v); }

void PaintLines(QPainter& painter, const Hmapa& theMap, int h, int v, bool numbers) {
    painter.setPen(QPen(kLineColor, 0));
    painter.setBrush(Qt::NoBrush);
    QFont font = painter.font();
    font.setPointSize(kLabelPointSize);
    painter.setFont(font);
    const int ascent = QFontMetrics(font, painter.device()).ascent();

    for (std::int32_t n = 0; n < theMap.lineCount; ++n) {
        const Hcara& line = theMap.lines[static_cast<std::size_t>(n)];
        // The number's top-left corner sits on the second point; point() gives
        // (0, 0) for a line that has none.
        const QPoint labelAt = OnView(line.point(1), h, v);
        if (numbers) painter.drawText(labelAt.x(), labelAt.y() + ascent, QString::number(n));

        QPoint from = OnView(line.point(0), h, v);
        for (std::int32_t i = 1; i < line.pointCount; ++i) {
            const QPoint to = OnView(line.point(i), h, v);
            painter.drawLine(from, to);
            from = to;
        }
    }
}

void PaintConnections(QPainter& painter, const ConnectionTable& connections, int h, int v) {
    painter.setPen(QPen(kConnectionColor, 0));
    for (std::int32_t k = 0; k < connections.connectionCount; ++k) {
        const ConnectionRecord& record = connections.records.at(static_cast<std::size_t>(k));
        if (record.partner < 0) continue;  // FreeEnd or EdgeEnd: nothing to join
        const ConnectionRecord& partner = connections.records.at(static_cast<std::size_t>(record.partner));
        painter.drawLine(OnView(record.endPoint, h, v), OnView(partner.endPoint, h, v));
    }
}

}  // namespace

QImage RenderView(const ViewContent& content, int h, int v, int width, int height) {
    const PixelGrid& pixels = content.pixels;
    if (h < 0 || v < 0 || width < 0 || height < 0 || width > pixels.width() - h || height > pixels.height() - v)
        throw std::out_of_range("view window " + std::to_string(width) + "x" + std::to_string(height) + " at (" +
                                std::to_string(h) + ", " + std::to_string(v) + ") lies outside the " +
                                std::to_string(pixels.width()) + "x" + std::to_string(pixels.height()) + " raster");

    if (width == 0 || height == 0) return QImage();  // nothing visible
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull()) throw MezorinError(Message(MZ_TEXT("Message", "not enough memory to draw the view")));
    if (content.showRaster)
        PaintRaster(image, pixels, h, v);
    else
        image.fill(Qt::white);

    QPainter painter(&image);
    PaintLines(painter, content.theMap, h, v, content.showNumbers);
    if (content.showConnections) PaintConnections(painter, content.connections, h, v);
    return image;
}

QImage RenderWholeMap(const ViewContent& content) {
    return RenderView(content, 0, 0, content.pixels.width(), content.pixels.height());
}

}  // namespace mz
