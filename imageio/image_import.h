// Opening scanned images (PNG, TIFF, BMP, PBM/PGM/PPM, JPEG) as rasters.
//
// A pixel is stroke when its luminance is below a threshold, background
// otherwise. Luminance of an 8-bit colour (ITU-R BT.601 weights, rounded):
//     Y = (299 R + 587 G + 114 B + 500) / 1000   (integer division)
// so a grey pixel (R = G = B = g) has Y = g. A pixel with alpha a is first
// laid over white paper: c' = (c a + 255 (255 - a) + 127) / 255 per channel.
// Grey images use their grey value, indexed images the luminance of their
// colour table entries; 16-bit images are reduced to 8 bits by Qt first.
// The threshold is 0..255 (0: nothing is stroke); by default it is Otsu's
// threshold of the image's luminance histogram (see io/luminance.h).
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "document/pixel_grid.h"
#include "document/progress.h"
#include "document/session.h"
#include "io/luminance.h"
#include "io/raster_file_kind.h"

namespace mz {

// Luminance of a non-premultiplied ARGB value laid over white.
int LuminanceOf(QRgb argb);

// Reads an image file. The result is in a pixel format the functions below read
// directly (Grayscale8, Indexed8, RGB32 or ARGB32). Throws MezorinError naming
// the file and the problem: cannot be read, not a supported image, damaged,
// more than 2147483647 pixels, not enough memory.
QImage DecodeImageFile(const std::string& path);
// The same for a file whose kind its first bytes have already told.
QImage DecodeImageFile(const std::string& path, RasterFileKind kind);

LuminanceHistogram HistogramOf(const QImage& image);
// The luminance of every pixel, as a Grayscale8 image of the same size.
QImage LuminanceImage(const QImage& image);

// The raster of `image`: stroke (0) where the luminance is below `threshold`
// (with `invert`: at or above it), background (1) elsewhere. Progress: maximum
// the height, one step per row.
PixelGrid BinarizeImage(const QImage& image, int threshold, Progress& progress, bool invert = false);

// Reads an image file into the session: decode, threshold (Otsu's unless
// given), binarise, install (InstallRaster). The session is untouched when
// this throws.
void ReadImageFile(const std::string& path, std::optional<int> threshold, Session& session, Progress& progress,
                   bool invert = false);

// Loads Qt's image format plugins and raises the reader's allocation limit.
// Call it on the main thread before images are read or written on several
// threads at once: the first use of Qt's plugin loader is not safe from two
// threads (and a batch without a QCoreApplication is exactly that case).
void PrepareImageIo();

}  // namespace mz
