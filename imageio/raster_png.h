// PNG pictures of the raster and of rendered views.
#pragma once

#include <QImage>
#include <string>

#include "document/pixel_grid.h"

namespace mz {

// The raster as a one-bit image: stroke black, background white.
QImage RasterImage(const PixelGrid& pixels);

// `image` encoded as PNG. Throws MezorinError when it cannot be encoded
// (an empty image, not enough memory).
std::string EncodePng(const QImage& image);

// Writes `image` as a PNG file, atomically (a temporary file beside the
// target, renamed into place). Throws MezorinError naming the file.
void WritePngFile(const std::string& path, const QImage& image);

}  // namespace mz
