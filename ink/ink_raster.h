// The raster of an image's ink colours, read strip by strip from the top by
// whatever decodes the image: a second thread reads the next strips while the
// calling one classifies the last and sets its pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/pixel_grid.h"
#include "document/progress.h"
#include "ink/colour_classes.h"

namespace mz {

// The samples of one strip of rows read at once: the memory a read takes
// beyond the grid, three times over while the strips go through three slots.
inline constexpr std::int64_t kStripBytes = 8 << 20;

// The rows of a strip for rows of `rowBytes` bytes stored in blocks of
// `blockHeight` rows (0: unknown) in an image of `height` rows: as many as
// kStripBytes holds, whole blocks where a block fits, at least 1 and at most
// the height.
int StripRows(std::int64_t rowBytes, int blockHeight, int height);

// Reads rows [y0, y0 + rows) of the image as interleaved 8-bit RGB into
// `out` (resized by the reader). Called on the reading thread, strips in
// order from the top; throws to end the read.
using RgbStripReader = std::function<void(int y0, int rows, std::vector<std::uint8_t>& out)>;

// The raster of the pixels' membership in the ink colours at `scale` of a
// `width` x `height` image read in strips of `stripRows` rows, `classifier`
// learning the sheet's classes from the top (a fresh one for each read).
// What the reader throws comes out of this call. Progress: maximum the rows.
PixelGrid InkRaster(const RgbStripReader& read, std::int32_t width, std::int32_t height, int stripRows,
                    InkClassifier& classifier, int scale, Progress& progress);

// The working scale an image was read at: `scale`, and when chosen from the
// strokes, their width.
struct InkScale {
    int scale = 1;
    double strokeWidth = 0.0;
    bool chosen = false;
};

// The raster of the ink colours `inks` of an image (named `name` in
// messages) at the working scale `scale`, or at the one its strokes call for
// when `scale` is 0: read once at scale 1, then again at the chosen scale
// when that is above 1. Throws MezorinError when the working raster would
// have more than 2147483647 pixels.
PixelGrid ReadInkImage(const RgbStripReader& read, std::int32_t width, std::int32_t height, int stripRows,
                       const std::vector<Rgb>& inks, int scale, const std::string& name, InkScale& used,
                       Progress& progress);

// Throws the MezorinError of ReadInkImage when a `width` x `height` image
// named `name` cannot be worked at `scale`.
void CheckWorkingScale(std::int64_t width, std::int64_t height, int scale, const std::string& name);

}  // namespace mz
