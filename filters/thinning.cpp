// The two thinnings, run as a pipeline along the columns instead of whole
// sweeps through a working copy; docs/design.md says why the result is the
// same.

#include <cstdint>
#include <cstring>
#include <memory>

#include "filters/column_ops.h"
#include "filters/filters.h"

namespace mz {
namespace {

using detail::flagNonZero;
using detail::keepIfBridgedAny;
using detail::keepIfBridgedFlag;
using detail::keepIfEitherAny;
using detail::keepIfEitherFlag;
using detail::rangeLength;

// The frame rule: a stroke pixel on the frame turns into background when its
// designated neighbour is background.
std::uint8_t frameRule(std::uint8_t self, std::uint8_t neighbour) {
    return self != 0 ? self : static_cast<std::uint8_t>(neighbour != 0);
}

// The frame step. The designated neighbours are: on the left column the pixel
// above, on the right column the pixel below, on the top row the pixel to the
// left, on the bottom row the pixel to the right. Reads `copy`, writes
// `pixels`; the four corners are left alone. On a one-column (one-row) raster
// the right column (bottom row) is handled second and so decides.
void peelFrame(PixelGrid& pixels, const PixelGrid& copy) {
    const std::int32_t w = pixels.width();
    const std::int32_t h = pixels.height();
    if (w == 0 || h == 0) return;  // a raster without pixels has no frame to write

    const std::uint8_t* srcLeft = copy[0];
    const std::uint8_t* srcRight = copy[w - 1];
    std::uint8_t* left = pixels[0];
    std::uint8_t* right = pixels[w - 1];
    for (std::int32_t y = 1; y <= h - 2; ++y) {
        left[y] = frameRule(srcLeft[y], srcLeft[y - 1]);
        right[y] = frameRule(srcRight[y], srcRight[y + 1]);
    }
    for (std::int32_t x = 1; x <= w - 2; ++x) {
        pixels[x][0] = frameRule(copy[x][0], copy[x - 1][0]);
        pixels[x][h - 1] = frameRule(copy[x][h - 1], copy[x + 1][h - 1]);
    }
}

// The frame step on the left and right columns of `pixels` in place, once
// nothing else needs their old values. The left column looks up, so it is
// walked bottom to top; the right column looks down, so top to bottom.
void peelSideColumnsInPlace(PixelGrid& pixels) {
    const std::int32_t h = pixels.height();
    std::uint8_t* left = pixels[0];
    std::uint8_t* right = pixels[pixels.width() - 1];
    for (std::int32_t y = h - 2; y >= 1; --y) left[y] = frameRule(left[y], left[y - 1]);
    for (std::int32_t y = 1; y <= h - 2; ++y) right[y] = frameRule(right[y], right[y + 1]);
}

// Progress maxima in the 32-bit arithmetic of the progress bar (wrapping, never
// undefined, for widths no raster in memory reaches).
std::int32_t scaledWidth(std::int32_t factor, std::int32_t width, std::int32_t offset) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(factor) * static_cast<std::uint32_t>(width) +
                                     static_cast<std::uint32_t>(offset));
}

// Column buffers of one raster height: `count` of them, in one allocation.
class ColumnBuffers {
public:
    ColumnBuffers(std::int32_t height, int count)
        : height_(static_cast<std::size_t>(height)),
          data_(std::make_unique_for_overwrite<std::uint8_t[]>(height_ * static_cast<std::size_t>(count))) {}
    std::uint8_t* column(int index) { return data_.get() + height_ * static_cast<std::size_t>(index); }

private:
    std::size_t height_;
    std::unique_ptr<std::uint8_t[]> data_;
};

// A ring of `size` column buffers standing for the columns of one grid:
// column x lives in slot x mod size until column x + size replaces it.
class ColumnRing {
public:
    ColumnRing(ColumnBuffers& buffers, int first, int size) : buffers_(buffers), first_(first), size_(size) {}
    std::uint8_t* operator[](std::int32_t x) { return buffers_.column(first_ + static_cast<int>(x % size_)); }

private:
    ColumnBuffers& buffers_;
    int first_;
    int size_;
};

// ---- Sweep by sweep, through a whole copy (rasters without an interior) ----

template <typename ColumnFn>
void sweepColumns(std::int32_t first, std::int32_t last, Progress& progress, ColumnFn&& column) {
    for (std::int32_t x = first; x <= last; ++x) {
        progress.stepIt();
        column(x);
    }
}

// dst[x][y] = 1 when src is not 0 at (x, y) or at (x + dx, y + dy).
void sweepEither(PixelGrid& dst, const PixelGrid& src, std::int32_t dx, std::int32_t dy, std::int32_t firstCol,
                 std::int32_t lastCol, std::int32_t firstRow, std::int32_t lastRow, Progress& progress) {
    const std::size_t n = rangeLength(firstRow, lastRow);
    sweepColumns(firstCol, lastCol, progress, [&](std::int32_t x) {
        if (n > 0) keepIfEitherAny(dst[x] + firstRow, src[x] + firstRow, src[x + dx] + firstRow + dy, n);
    });
}

// dst[x][y] = 1 when src is not 0 at (x, y), or at both (x, y - 1) and (x, y + 1).
void sweepVerticalBridge(PixelGrid& dst, const PixelGrid& src, std::int32_t firstCol, std::int32_t lastCol,
                         std::int32_t firstRow, std::int32_t lastRow, Progress& progress) {
    const std::size_t n = rangeLength(firstRow, lastRow);
    sweepColumns(firstCol, lastCol, progress, [&](std::int32_t x) {
        if (n == 0) return;  // no rows: a raster without rows has no column memory to point into
        const std::uint8_t* s = src[x] + firstRow;
        keepIfBridgedAny(dst[x] + firstRow, s, s - 1, s + 1, n);
    });
}

// dst[x][y] = 1 when src is not 0 at (x, y), or at both (x - 1, y) and (x + 1, y).
void sweepHorizontalBridge(PixelGrid& dst, const PixelGrid& src, std::int32_t firstCol, std::int32_t lastCol,
                           std::int32_t firstRow, std::int32_t lastRow, Progress& progress) {
    const std::size_t n = rangeLength(firstRow, lastRow);
    sweepColumns(firstCol, lastCol, progress, [&](std::int32_t x) {
        if (n > 0)
            keepIfBridgedAny(dst[x] + firstRow, src[x] + firstRow, src[x - 1] + firstRow, src[x + 1] + firstRow, n);
    });
}

void thinAllSidesBySweeps(PixelGrid& pixels, Progress& progress) {
    const std::int32_t w = pixels.width();
    const std::int32_t h = pixels.height();
    PixelGrid copy = pixels.clone();
    peelFrame(pixels, copy);
    progress.setMax(scaledWidth(9, w, 0));
    progress.setPosition(0);
    sweepEither(copy, pixels, 0, -1, 0, w - 1, 1, h - 1, progress);     // 1: peel the top
    sweepVerticalBridge(pixels, copy, 0, w - 1, 1, h - 2, progress);    // 2
    sweepEither(copy, pixels, -1, 0, 1, w - 1, 0, h - 1, progress);     // 3: peel the left
    sweepHorizontalBridge(pixels, copy, 1, w - 2, 0, h - 1, progress);  // 4
    sweepEither(copy, pixels, 0, +1, 0, w - 1, 0, h - 2, progress);     // 5: peel the bottom
    sweepVerticalBridge(pixels, copy, 0, w - 1, 1, h - 2, progress);    // 6
    copy.copyFrom(pixels);
    sweepEither(pixels, copy, +1, 0, 0, w - 2, 0, h - 1, progress);     // 7: peel the right
    sweepVerticalBridge(copy, pixels, 0, w - 1, 1, h - 2, progress);    // 8
    sweepHorizontalBridge(pixels, copy, 1, w - 2, 0, h - 1, progress);  // 9
}

void thinOneSideBySweeps(PixelGrid& pixels, std::int32_t dx, std::int32_t dy, std::int32_t progressMax,
                         Progress& progress) {
    const std::int32_t w = pixels.width();
    const std::int32_t h = pixels.height();
    PixelGrid copy = pixels.clone();
    peelFrame(pixels, copy);
    // A raster under two columns fails here, after the frame step; the copy
    // is released on the way out.
    progress.setMax(progressMax);
    progress.setPosition(0);
    sweepEither(pixels, copy, dx, dy, 1, w - 2, 1, h - 2, progress);
    sweepVerticalBridge(copy, pixels, 1, w - 2, 1, h - 2, progress);
    sweepHorizontalBridge(pixels, copy, 1, w - 2, 1, h - 2, progress);
}

// ---- Pipelined along the columns (rasters of at least 3 x 3) ---------------

// Automatic thinning. The grids of the sweep series, column by column:
//   P0  pixels after the frame step     C1  copy after sweep 1 (top peel)
//   P2  pixels after sweep 2            C3  copy after sweep 3 (left peel)
//   P4  pixels after sweep 4            C5  copy after sweep 5 (bottom peel)
//   P6  pixels after sweep 6, and the copy taken of it
//   P7  pixels after sweep 7 (right)    C8  copy after sweep 8
//   P9  pixels after sweep 9, the result.
// Cells a sweep does not write keep the previous value of its grid, which
// gives the special rows and columns noted below. Column x of the result
// needs C8 up to x + 1, so P6 up to x + 2 and C3 up to x + 3: the stages run
// three columns apart, and `pixels` column x is overwritten only after every
// stage that reads its old values is done.
void thinAllSidesPipelined(PixelGrid& pixels, Progress& progress) {
    const std::int32_t w = pixels.width();
    const std::int32_t h = pixels.height();
    const std::size_t height = static_cast<std::size_t>(h);
    const std::size_t inner = height - 2;  // rows 1 .. h - 2

    ColumnBuffers buffers(h, 15);
    std::uint8_t* p0 = buffers.column(0);
    std::uint8_t* c1 = buffers.column(1);
    std::uint8_t* p4 = buffers.column(2);
    std::uint8_t* c5 = buffers.column(3);
    std::uint8_t* p7 = buffers.column(4);
    ColumnRing p2(buffers, 5, 2);
    ColumnRing c3(buffers, 7, 3);
    ColumnRing p6(buffers, 10, 2);
    ColumnRing c8(buffers, 12, 3);

    progress.setMax(scaledWidth(9, w, 0));
    progress.setPosition(0);

    // Frame step, sweeps 1 and 2 for column x.
    auto throughSweep2 = [&](std::int32_t x) {
        const std::uint8_t* found = pixels[x];
        if (x == 0) {
            p0[0] = found[0] != 0;
            keepIfEitherAny(p0 + 1, found + 1, found, inner);  // looks above
            p0[h - 1] = found[h - 1] != 0;
        } else if (x == w - 1) {
            p0[0] = found[0] != 0;
            keepIfEitherAny(p0 + 1, found + 1, found + 2, inner);  // looks below
            p0[h - 1] = found[h - 1] != 0;
        } else {
            flagNonZero(p0, found, height);
            p0[0] = frameRule(found[0], pixels[x - 1][0]) != 0;
            p0[h - 1] = frameRule(found[h - 1], pixels[x + 1][h - 1]) != 0;
        }
        progress.stepIt();
        c1[0] = found[0] != 0;  // row 0 of the copy is not written by sweep 1
        keepIfEitherFlag(c1 + 1, p0 + 1, p0, height - 1);
        progress.stepIt();
        std::uint8_t* out = p2[x];
        keepIfBridgedFlag(out + 1, c1 + 1, c1, c1 + 2, inner);
        out[0] = p0[0];
        out[h - 1] = p0[h - 1];
        if (x == 0) std::memcpy(c3[0], c1, height);  // column 0 is not written by sweep 3
    };
    // Sweep 3 for column x >= 1.
    auto sweep3 = [&](std::int32_t x) {
        progress.stepIt();
        keepIfEitherFlag(c3[x], p2[x], p2[x - 1], height);
    };
    // Sweeps 4, 5 and 6 for column x.
    auto throughSweep6 = [&](std::int32_t x) {
        const std::uint8_t* after4 = p2[x];
        if (x >= 1 && x <= w - 2) {
            progress.stepIt();
            keepIfBridgedFlag(p4, c3[x], c3[x - 1], c3[x + 1], height);
            after4 = p4;
        }
        progress.stepIt();
        keepIfEitherFlag(c5, after4, after4 + 1, height - 1);
        c5[h - 1] = c3[x][h - 1];  // row h - 1 is not written by sweep 5
        progress.stepIt();
        std::uint8_t* out = p6[x];
        keepIfBridgedFlag(out + 1, c5 + 1, c5, c5 + 2, inner);
        out[0] = after4[0];
        out[h - 1] = after4[h - 1];
    };
    // Sweeps 7 and 8 for column x; columns 0 and w - 1 are final after sweep 7.
    auto throughSweep8 = [&](std::int32_t x) {
        const std::uint8_t* after7 = p6[x];
        if (x <= w - 2) {
            progress.stepIt();
            keepIfEitherFlag(p7, p6[x], p6[x + 1], height);
            after7 = p7;
        }
        progress.stepIt();
        std::uint8_t* out = c8[x];
        keepIfBridgedFlag(out + 1, after7 + 1, after7, after7 + 2, inner);
        // Rows 0 and h - 1 of the copy still hold the copy taken before sweep 7.
        out[0] = p6[x][0];
        out[h - 1] = p6[x][h - 1];
        if (x == 0) std::memcpy(pixels[0], after7, height);
        // No sweep writes the right-hand corners: they keep their bytes.
        if (x == w - 1) std::memcpy(pixels[w - 1] + 1, after7 + 1, inner);
    };
    // Sweep 9 for column 1 <= x <= w - 2, straight into the raster.
    auto sweep9 = [&](std::int32_t x) {
        progress.stepIt();
        keepIfBridgedFlag(pixels[x], c8[x], c8[x - 1], c8[x + 1], height);
    };

    for (std::int32_t t = 0; t <= w + 2; ++t) {
        if (t < w) throughSweep2(t);
        if (t >= 1 && t < w) sweep3(t);
        if (t - 1 >= 0 && t - 1 < w) throughSweep6(t - 1);
        if (t - 2 >= 0 && t - 2 < w) throughSweep8(t - 2);
        if (t - 3 >= 1 && t - 3 <= w - 2) sweep9(t - 3);
    }
}

// One-sided thinning: the erosion and the vertical clean-up of column x feed a
// ring of three columns, from which the horizontal clean-up writes column
// x - 1. Columns 0 and w - 1 keep the raster as the run found it until the
// end, which is what the erosion and the horizontal clean-up must read there;
// their frame step comes last.
void thinOneSidePipelined(PixelGrid& pixels, std::int32_t dx, std::int32_t dy, std::int32_t progressMax,
                          Progress& progress) {
    const std::int32_t w = pixels.width();
    const std::int32_t h = pixels.height();
    const std::size_t inner = static_cast<std::size_t>(h) - 2;

    ColumnBuffers buffers(h, 4);
    std::uint8_t* eroded = buffers.column(0);
    ColumnRing cleaned(buffers, 1, 3);  // the copy after the vertical clean-up

    progress.setMax(progressMax);
    progress.setPosition(0);

    // Erosion and vertical clean-up of column x (1 <= x <= w - 2). The top and
    // bottom cells of the ring column carry the frame step's result for the
    // raster; the clean-up reads them as flags.
    auto erodeAndClean = [&](std::int32_t x) {
        const std::uint8_t* found = pixels[x];
        const std::uint8_t top = frameRule(found[0], pixels[x - 1][0]);
        const std::uint8_t bottom = frameRule(found[h - 1], pixels[x + 1][h - 1]);
        progress.stepIt();
        keepIfEitherAny(eroded + 1, found + 1, pixels[x + dx] + 1 + dy, inner);
        eroded[0] = top != 0;
        eroded[h - 1] = bottom != 0;
        progress.stepIt();
        std::uint8_t* out = cleaned[x];
        keepIfBridgedFlag(out + 1, eroded + 1, eroded, eroded + 2, inner);
        out[0] = top;
        out[h - 1] = bottom;
    };
    // Horizontal clean-up of column x, written into the raster with its frame cells.
    auto cleanAcross = [&](std::int32_t x) {
        progress.stepIt();
        const std::uint8_t* centre = cleaned[x];
        std::uint8_t* out = pixels[x];
        if (x == 1 || x == w - 2) {
            const std::uint8_t* left = x == 1 ? pixels[0] : cleaned[x - 1];
            const std::uint8_t* right = x == w - 2 ? pixels[w - 1] : cleaned[x + 1];
            keepIfBridgedAny(out + 1, centre + 1, left + 1, right + 1, inner);
        } else {
            keepIfBridgedFlag(out + 1, centre + 1, cleaned[x - 1] + 1, cleaned[x + 1] + 1, inner);
        }
        out[0] = centre[0];
        out[h - 1] = centre[h - 1];
    };

    for (std::int32_t t = 1; t <= w - 1; ++t) {
        if (t <= w - 2) erodeAndClean(t);
        if (t - 1 >= 1) cleanAcross(t - 1);
    }
    peelSideColumnsInPlace(pixels);
}

}  // namespace

void ThinAllSides(PixelGrid& pixels, Progress& progress) {
    if (pixels.width() >= 3 && pixels.height() >= 3 && scaledWidth(9, pixels.width(), 0) >= 0)
        thinAllSidesPipelined(pixels, progress);
    else
        thinAllSidesBySweeps(pixels, progress);
}

void ThinOneSide(PixelGrid& pixels, std::int32_t& thinningCount, Progress& progress) {
    // The side of run k is (trunc(sin(k·π/2)), trunc(cos(k·π/2))): bottom,
    // right, top, left. Looked up by k mod 4 so that it stays exact for any k.
    static constexpr std::int32_t kSideDx[4] = {0, +1, 0, -1};
    static constexpr std::int32_t kSideDy[4] = {+1, 0, -1, 0};
    const std::int32_t side = ((thinningCount % 4) + 4) % 4;
    const std::int32_t progressMax = scaledWidth(3, pixels.width(), -6);

    if (pixels.width() >= 3 && pixels.height() >= 3 && progressMax >= 0)
        thinOneSidePipelined(pixels, kSideDx[side], kSideDy[side], progressMax, progress);
    else
        thinOneSideBySweeps(pixels, kSideDx[side], kSideDy[side], progressMax, progress);

    thinningCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(thinningCount) + 1u);
}

}  // namespace mz
