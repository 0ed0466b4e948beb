// The GDAL reader against Qt's image readers on the files Qt writes: the same
// luminance histogram (so the same Otsu threshold) and the same raster.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <random>

#include "imageio/image_import.h"
#include "imageio/image_support.h"
#include "rasterio/gdal_image_support.h"
#include "session/commands.h"
#include "support/test_files.h"

namespace mz {
namespace {

using test::TempDir;

// Random images are written with Qt in many formats and pixel layouts, then read by Qt's path and
// by GDAL's, and sizes, histograms, luminance and final rasters are compared. Noise makes the
// pixels, a new seed for each file; the threshold is left to each path, so a difference in its
// histogram could also surface as different strokes. Two further tests cover files that pass from
// GDAL to Qt as a fallback, and the reduction of 16-bit samples over their whole range.
QImage Noise(QImage::Format format, std::uint32_t seed) {
    // A width of 41 is no multiple of 8 or 4: a bilevel row ends one bit into its sixth byte, and
    // a grey row is padded to 44 bytes, so a reader that mistakes row padding for pixels shows up.
    QImage image(41, 29, QImage::Format_ARGB32);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> c(0, 255);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgba(c(rng), c(rng), c(rng), c(rng)));
    // Drawn directly at 16 bits, since grey converted from the 8-bit colours would not have
    // arbitrary low bytes.
    if (format == QImage::Format_Grayscale16) {
        QImage grey(image.size(), format);
        for (int y = 0; y < grey.height(); ++y)
            for (int x = 0; x < grey.width(); ++x)
                reinterpret_cast<quint16*>(grey.scanLine(y))[x] = static_cast<quint16>(rng() & 0xFFFF);
        return grey;
    }
    // Going through RGB32 first drops the alpha. ThresholdDither maps each pixel to its closest
    // colour instead of spreading the error over its neighbours.
    if (format == QImage::Format_Mono || format == QImage::Format_Indexed8)
        return image.convertToFormat(QImage::Format_RGB32).convertToFormat(format, Qt::ThresholdDither);
    return image.convertToFormat(format);
}

TEST(GdalAndQtReaders, SameHistogramAndRasterOnQtsFiles) {
    struct Case {
        const char* file;
        const char* qtFormat;
        QImage::Format pixels;
        QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone;
    };
    const std::vector<Case> cases = {
        {"grey.png", "PNG", QImage::Format_Grayscale8},
        {"mono.png", "PNG", QImage::Format_Mono},
        {"indexed.png", "PNG", QImage::Format_Indexed8},
        {"rgb.png", "PNG", QImage::Format_RGB32},
        {"argb.png", "PNG", QImage::Format_ARGB32},
        {"grey16.png", "PNG", QImage::Format_Grayscale16},
        {"rgba64.png", "PNG", QImage::Format_RGBA64},
        {"grey.tif", "TIFF", QImage::Format_Grayscale8},
        {"mono.tif", "TIFF", QImage::Format_Mono},
        {"indexed.tif", "TIFF", QImage::Format_Indexed8},
        {"argb.tif", "TIFF", QImage::Format_ARGB32},
        {"turned.tif", "TIFF", QImage::Format_RGB32, QImageIOHandler::TransformationRotate90},
        {"mirrored.tif", "TIFF", QImage::Format_Grayscale8, QImageIOHandler::TransformationMirrorAndRotate90},
        {"rgb.bmp", "BMP", QImage::Format_RGB32},
        {"indexed.bmp", "BMP", QImage::Format_Indexed8},
        {"grey.pgm", "PGM", QImage::Format_Grayscale8},
        {"rgb.ppm", "PPM", QImage::Format_RGB32},
        {"grey.jpg", "JPEG", QImage::Format_Grayscale8},
        {"rgb.jpg", "JPEG", QImage::Format_RGB32},
    };
    TempDir dir;
    std::uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.path(c.file);
        QImageWriter writer(QString::fromStdString(path), c.qtFormat);
        // JPEG's loss does not disturb the comparison, because both readers decode the same
        // written file.
        writer.setQuality(90);
        if (c.turn != QImageIOHandler::TransformationNone) writer.setTransformation(c.turn);
        ASSERT_TRUE(writer.write(Noise(c.pixels, seed++))) << writer.errorString().toStdString();

        const QImage decoded = DecodeImageFile(path);
        const LuminanceHistogram qtHistogram = HistogramOf(decoded);
        GdalImage image(path, path, nullptr);
        EXPECT_EQ(image.width(), decoded.width());
        EXPECT_EQ(image.height(), decoded.height());
        LuminanceHistogram histogram;
        Progress progress;
        const LuminanceGrid luminance = image.luminance(histogram, progress);
        EXPECT_EQ(histogram, qtHistogram);
        const QImage qtLuminance = LuminanceImage(decoded);
        // Gathered into one flag, so a mismatch is reported once and not for up to 41 * 29 = 1189
        // pixels.
        bool same = true;
        for (int y = 0; y < qtLuminance.height(); ++y)
            for (int x = 0; x < qtLuminance.width(); ++x)
                same = same && luminance[x][y] == qtLuminance.constScanLine(y)[x];
        EXPECT_TRUE(same);

        // No threshold is given to either side, so each works out its own from the image, once for
        // dark strokes and once for light ones.
        for (const bool invert : {false, true}) {
            Session viaQt, viaGdal;
            Progress progress;
            ReadImageFile(path, std::nullopt, viaQt, progress, invert);
            GdalImageSupport images(nullptr, GdalImageSupport::FixedChoice(std::nullopt, invert), nullptr);
            ASSERT_TRUE(OpenRaster(path, viaGdal, images, progress));
            ASSERT_EQ(viaGdal.pixels.width(), viaQt.pixels.width());
            ASSERT_EQ(viaGdal.pixels.height(), viaQt.pixels.height());
            EXPECT_TRUE(viaGdal.pixels.samePixels(viaQt.pixels));
        }
    }
}

TEST(GdalAndQtReaders, WhatGdalDoesNotReadGoesToQt) {
    TempDir dir;
    const std::string pbm = dir.path("a.pbm");
    const std::string plain = dir.path("a.pgm");
    // A raw bitmap of 8 x 2 pixels: seven bytes of header, then one byte a row, 0xf0 for four
    // black and four white pixels and 0x0f for the reverse.
    test::WriteAll(pbm, std::string("P4\n8 2\n\xf0\x0f", 9));
    // P2 is the greymap with samples as text. With threshold 100 and inversion, 200 and 255 become
    // strokes.
    test::WriteAll(plain, "P2\n2 2\n255\n0 10 200 255\n");
    // The fallback carries the same threshold and inversion as the ReadImageFile call below;
    // otherwise the two rasters could differ for that reason alone.
    QtImageSupport qt(100, nullptr, true);
    GdalImageSupport images(&qt, GdalImageSupport::FixedChoice(100, true), nullptr);
    GdalImageSupport alone(nullptr, GdalImageSupport::FixedChoice(100, true), nullptr);
    for (const std::string& file : {pbm, plain}) {
        Session viaQt, through, without;
        Progress progress;
        ReadImageFile(file, 100, viaQt, progress, true);
        ASSERT_TRUE(OpenRaster(file, through, images, progress));
        EXPECT_TRUE(through.pixels.samePixels(viaQt.pixels));
        EXPECT_EQ(through.pixels.width(), viaQt.pixels.width());
        try {
            OpenRaster(file, without, alone, progress);
            // Reached only when the open did not throw, which is the failure here.
            ADD_FAILURE() << file;
        } catch (const MezorinError& e) {
            EXPECT_NE(std::string(e.what()).find("needs a build of this program with Qt"), std::string::npos)
                << e.what();
        }
    }
}

TEST(GdalAndQtReaders, SixteenBitSamplesReduceAsQtDoes) {
    QImage grey(256, 256, QImage::Format_Grayscale16);
    // Each 16-bit value occurs exactly once: v sits in row v / 256 at column v % 256, so 1000 is
    // in row 3, column 232.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            reinterpret_cast<quint16*>(grey.scanLine(y))[x] = static_cast<quint16>(y * 256 + x);
    const QImage eight = grey.convertToFormat(QImage::Format_Grayscale8);
    QImage colour(256, 256, QImage::Format_RGBA64);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const auto v = static_cast<quint16>(y * 256 + x);
            // Full alpha, so the conversion to ARGB32 has no transparency to account for.
            reinterpret_cast<QRgba64*>(colour.scanLine(y))[x] = QRgba64::fromRgba64(v, v, v, 65535);
        }
    const QImage argb = colour.convertToFormat(QImage::Format_ARGB32);
    for (int v = 0; v < 65536; ++v) {
        ASSERT_EQ(Reduce16(v), eight.constScanLine(v / 256)[v % 256]) << v;
        // Red alone is enough, since the three channels were set to the same value.
        ASSERT_EQ(Reduce16(v), qRed(reinterpret_cast<const QRgb*>(argb.constScanLine(v / 256))[v % 256])) << v;
    }
}

}  // namespace
}  // namespace mz
