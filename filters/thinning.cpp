// The two thinnings. Both work through one working copy of the raster and
// pass the raster back and forth between it and `pixels`; which grid each
// sweep reads is what makes the result, so every sweep names its source and
// destination explicitly. No sweep reads the grid it writes.

#include <cstdint>

#include "filters/column_ops.h"
#include "filters/filters.h"

namespace mz {
namespace {

using detail::keepIfBridged;
using detail::keepIfEither;
using detail::rangeLength;

// A stroke pixel on the outer frame turns into background when its designated
// neighbour was background: on the left column the pixel above, on the right
// column the pixel below, on the top row the pixel to the left, on the bottom
// row the pixel to the right. Reads `copy`, writes `pixels`; the four corners
// are left alone. On a one-column (one-row) raster the right column (bottom
// row) is handled second and so decides.
void peelFrame(PixelGrid& pixels, const PixelGrid& copy) {
    const std::int32_t w = pixels.width();
    const std::int32_t h = pixels.height();
    if (w == 0 || h == 0) return;  // a raster without pixels has no frame to write

    auto rule = [](std::uint8_t self, std::uint8_t neighbour) -> std::uint8_t {
        return self != 0 ? self : static_cast<std::uint8_t>(neighbour != 0);
    };
    const std::uint8_t* srcLeft = copy[0];
    const std::uint8_t* srcRight = copy[w - 1];
    std::uint8_t* left = pixels[0];
    std::uint8_t* right = pixels[w - 1];
    for (std::int32_t y = 1; y <= h - 2; ++y) {
        left[y] = rule(srcLeft[y], srcLeft[y - 1]);
        right[y] = rule(srcRight[y], srcRight[y + 1]);
    }
    for (std::int32_t x = 1; x <= w - 2; ++x) {
        pixels[x][0] = rule(copy[x][0], copy[x - 1][0]);
        pixels[x][h - 1] = rule(copy[x][h - 1], copy[x + 1][h - 1]);
    }
}

// Progress maxima in the 32-bit arithmetic of the progress bar (wrapping, never
// undefined, for widths no raster in memory reaches).
std::int32_t scaledWidth(std::int32_t factor, std::int32_t width, std::int32_t offset) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(factor) * static_cast<std::uint32_t>(width) +
                                     static_cast<std::uint32_t>(offset));
}

// One sweep over the columns first..last, one progress step per column.
template <typename ColumnFn>
void sweepColumns(std::int32_t first, std::int32_t last, Progress& progress, ColumnFn&& column) {
    for (std::int32_t x = first; x <= last; ++x) {
        progress.stepIt();
        column(x);
    }
}

// dst[x][y] = 1 when src is not 0 at (x, y) or at (x, y + dy), for rows
// firstRow..lastRow of every column in first..last.
void sweepVerticalEither(PixelGrid& dst, const PixelGrid& src, std::int32_t dy, std::int32_t firstCol,
                         std::int32_t lastCol, std::int32_t firstRow, std::int32_t lastRow, Progress& progress) {
    const std::size_t n = rangeLength(firstRow, lastRow);
    sweepColumns(firstCol, lastCol, progress, [&](std::int32_t x) {
        if (n > 0) keepIfEither(dst[x] + firstRow, src[x] + firstRow, src[x] + firstRow + dy, n);
    });
}

// dst[x][y] = 1 when src is not 0 at (x, y) or at (x + dx, y).
void sweepHorizontalEither(PixelGrid& dst, const PixelGrid& src, std::int32_t dx, std::int32_t firstCol,
                           std::int32_t lastCol, std::int32_t firstRow, std::int32_t lastRow, Progress& progress) {
    const std::size_t n = rangeLength(firstRow, lastRow);
    sweepColumns(firstCol, lastCol, progress, [&](std::int32_t x) {
        if (n > 0) keepIfEither(dst[x] + firstRow, src[x] + firstRow, src[x + dx] + firstRow, n);
    });
}

// dst[x][y] = 1 when src is not 0 at (x, y), or at both (x, y - 1) and (x, y + 1).
void sweepVerticalBridge(PixelGrid& dst, const PixelGrid& src, std::int32_t firstCol, std::int32_t lastCol,
                         std::int32_t firstRow, std::int32_t lastRow, Progress& progress) {
    const std::size_t n = rangeLength(firstRow, lastRow);
    sweepColumns(firstCol, lastCol, progress, [&](std::int32_t x) {
        const std::uint8_t* s = src[x] + firstRow;
        if (n > 0) keepIfBridged(dst[x] + firstRow, s, s - 1, s + 1, n);
    });
}

// dst[x][y] = 1 when src is not 0 at (x, y), or at both (x - 1, y) and (x + 1, y).
void sweepHorizontalBridge(PixelGrid& dst, const PixelGrid& src, std::int32_t firstCol, std::int32_t lastCol,
                           std::int32_t firstRow, std::int32_t lastRow, Progress& progress) {
    const std::size_t n = rangeLength(firstRow, lastRow);
    sweepColumns(firstCol, lastCol, progress, [&](std::int32_t x) {
        if (n > 0) keepIfBridged(dst[x] + firstRow, src[x] + firstRow, src[x - 1] + firstRow, src[x + 1] + firstRow, n);
    });
}

}  // namespace

void ThinAllSides(PixelGrid& pixels, Progress& progress) {
    const std::int32_t w = pixels.width();
    const std::int32_t h = pixels.height();
    PixelGrid copy = pixels.clone();
    peelFrame(pixels, copy);
    progress.setMax(scaledWidth(9, w, 0));
    progress.setPosition(0);

    // Top: peel, then clear what is left one pixel high. Row 0 of the copy
    // keeps the raster as the run found it, and the clean-up reads it there.
    sweepVerticalEither(copy, pixels, -1, 0, w - 1, 1, h - 1, progress);
    sweepVerticalBridge(pixels, copy, 0, w - 1, 1, h - 2, progress);
    // Left: peel, then clear what is left one pixel wide.
    sweepHorizontalEither(copy, pixels, -1, 1, w - 1, 0, h - 1, progress);
    sweepHorizontalBridge(pixels, copy, 1, w - 2, 0, h - 1, progress);
    // Bottom: peel, then clear what is left one pixel high.
    sweepVerticalEither(copy, pixels, +1, 0, w - 1, 0, h - 2, progress);
    sweepVerticalBridge(pixels, copy, 0, w - 1, 1, h - 2, progress);
    // Right: peel from a fresh copy, clear vertically, then horizontally. The
    // vertical clean-up leaves rows 0 and h - 1 of the copy as they were before
    // the right peel, and the horizontal clean-up reads them there.
    copy.copyFrom(pixels);
    sweepHorizontalEither(pixels, copy, +1, 0, w - 2, 0, h - 1, progress);
    sweepVerticalBridge(copy, pixels, 0, w - 1, 1, h - 2, progress);
    sweepHorizontalBridge(pixels, copy, 1, w - 2, 0, h - 1, progress);
}

void ThinOneSide(PixelGrid& pixels, std::int32_t& thinningCount, Progress& progress) {
    const std::int32_t w = pixels.width();
    const std::int32_t h = pixels.height();
    // The side of run k is (trunc(sin(k·π/2)), trunc(cos(k·π/2))): bottom,
    // right, top, left. Looked up by k mod 4 so that it stays exact for any k.
    static constexpr std::int32_t kSideDx[4] = {0, +1, 0, -1};
    static constexpr std::int32_t kSideDy[4] = {+1, 0, -1, 0};
    const std::int32_t side = ((thinningCount % 4) + 4) % 4;
    const std::int32_t dx = kSideDx[side];
    const std::int32_t dy = kSideDy[side];

    PixelGrid copy = pixels.clone();
    peelFrame(pixels, copy);
    // Fails for a raster under two columns, after the frame step; the copy is
    // released on the way out and the count stays.
    progress.setMax(scaledWidth(3, w, -6));
    progress.setPosition(0);

    const std::size_t n = rangeLength(1, h - 2);
    // One-sided erosion of the interior: the copy's frame is the raster as the
    // run found it, not the result of the frame step.
    sweepColumns(1, w - 2, progress, [&](std::int32_t x) {
        if (n > 0) keepIfEither(pixels[x] + 1, copy[x] + 1, copy[x + dx] + 1 + dy, n);
    });
    // Vertical clean-up; rows 0 and h - 1 of `pixels` are the frame step's result.
    sweepVerticalBridge(copy, pixels, 1, w - 2, 1, h - 2, progress);
    // Horizontal clean-up; columns 0 and w - 1 of the copy are still the raster
    // as the run found it.
    sweepHorizontalBridge(pixels, copy, 1, w - 2, 1, h - 2, progress);

    thinningCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(thinningCount) + 1u);
}

}  // namespace mz
