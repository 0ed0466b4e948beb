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
// threshold of the image's luminance histogram (see OtsuThreshold).
#pragma once

#include <QImage>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "document/pixel_grid.h"
#include "document/progress.h"
#include "document/session.h"
#include "io/raster_file_kind.h"

namespace mz {

using LuminanceHistogram = std::array<std::uint64_t, 256>;

// The threshold of an image with fewer than two luminance levels, where Otsu's
// method has nothing to separate: a blank page stays background, a black one
// becomes all stroke.
inline constexpr int kSingleLevelThreshold = 128;

constexpr int Luminance(int r, int g, int b) { return (299 * r + 587 * g + 114 * b + 500) / 1000; }
// Luminance of a non-premultiplied ARGB value laid over white.
int LuminanceOf(QRgb argb);

// Otsu's threshold T (1..255; stroke = levels below T) of a histogram: T splits
// the levels into {< T} and {>= T} so that the between-class variance
// w0 w1 (m0 - m1)^2 is largest. Moving T across empty levels does not change
// the classes; of the first best split, T is the first level at or above the
// midpoint between the darker class's highest level a and the lighter class's
// lowest level b, (a + b + 1) / 2. With fewer than two non-empty levels the
// result is kSingleLevelThreshold.
int OtsuThreshold(const LuminanceHistogram& histogram);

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

// The raster of `image`: stroke (0) where the luminance is below `threshold`,
// background (1) elsewhere. Progress: maximum the height, one step per row.
PixelGrid BinarizeImage(const QImage& image, int threshold, Progress& progress);

// Reads an image file into the session: decode, threshold (Otsu's unless
// given), binarise, install (InstallRaster). The session is untouched when
// this throws.
void ReadImageFile(const std::string& path, std::optional<int> threshold, Session& session, Progress& progress);

// Loads Qt's image format plugins and raises the reader's allocation limit.
// Call it on the main thread before images are read or written on several
// threads at once: the first use of Qt's plugin loader is not safe from two
// threads (and a batch without a QCoreApplication is exactly that case).
void PrepareImageIo();

// Name filters for the open dialog: "Selekce (*.bis)" first, then the images.
QStringList OpenDialogNameFilters();

}  // namespace mz
