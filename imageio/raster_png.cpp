/*
 * Packs the pixel grid into a one-bit image and encodes images as PNG in memory. WritePngFile has
 * the complete bytes before the file is touched, so a failed encoding writes nothing.
 */
#include "imageio/raster_png.h"

#include <QBuffer>
#include <QByteArray>
#include <algorithm>

#include "document/progress.h"
#include "io/file_util.h"
#include "io/result_files.h"

namespace mz {

QImage RasterImage(const PixelGrid& pixels) {
    const int width = pixels.width();
    const int height = pixels.height();
    QImage image(width, height, QImage::Format_Mono);
    // An empty raster gives a null image too; that one is returned as it is, and EncodePng refuses
    // it.
    if (image.isNull() && width > 0 && height > 0)
        throw MezorinError(Message(MZ_TEXT("Message", "not enough memory for a picture of the raster")));
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});  // index 0 stroke, 1 background
    // Every pixel starts as stroke, so the loop only has to set background bits.
    image.fill(0);
    // Format_Mono holds the leftmost pixel of each byte in its highest bit.
    constexpr int kBand = 64;
    // The grid is read by column but the image is stored by row; short bands keep revisiting the
    // same few rows.
    for (int y0 = 0; y0 < height; y0 += kBand) {
        const int y1 = std::min(height, y0 + kBand);
        for (int x = 0; x < width; ++x) {
            const PixelGrid::ConstColumn column = pixels[x];
            // x = 10 lands in byte 1 with mask 0x80 >> 2 = 0x20.
            const auto mask = static_cast<uchar>(0x80u >> (x & 7));
            for (int y = y0; y < y1; ++y)
                if (column[y] != kStroke) image.scanLine(y)[x >> 3] |= mask;
        }
    }
    return image;
}

std::string EncodePng(const QImage& image) {
    if (image.isNull())
        throw MezorinError(Message(MZ_TEXT("Message", "there is nothing to draw: the raster is empty")));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw MezorinError(Message(MZ_TEXT("Message", "cannot encode the picture as PNG")));
    return bytes.toStdString();
}

void WritePngFile(const std::string& path, const QImage& image) { WriteFileAtomically(path, EncodePng(image)); }

}  // namespace mz
