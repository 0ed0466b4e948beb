#include "imageio/view_renderer.h"

#include <QPainter>
#include <stdexcept>
#include <string>

#include "document/progress.h"
#include "imageio/view_painting.h"

namespace mz {

namespace {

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
    // A raster point (x, y) lands on the whole pixel (x - h, y - v).
    const auto at = [h, v](Hbod2D p) { return QPoint(p.x - h, p.y - v); };
    PaintLines(painter, content.theMap, content.showNumbers, at);
    if (content.showConnections) PaintConnections(painter, content.connections, at);
    return image;
}

QImage RenderWholeMap(const ViewContent& content) {
    return RenderView(content, 0, 0, content.pixels.width(), content.pixels.height());
}

}  // namespace mz
