// The two thinnings, run as a pipeline along the columns instead of whole
// sweeps through a working copy; docs/design.md says why the result is the
// same.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "filters/column_ops.h"
#include "filters/filters.h"

namespace mz {
namespace {

using detail::bitOf;
using detail::rowAbove;
using detail::rowBelow;
using detail::setBit;
using detail::Word;
using detail::writeRows;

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

    for (std::int32_t y = 1; y <= h - 2; ++y) {
        pixels[0][y] = frameRule(copy[0][y], copy[0][y - 1]);
        pixels[w - 1][y] = frameRule(copy[w - 1][y], copy[w - 1][y + 1]);
    }
    for (std::int32_t x = 1; x <= w - 2; ++x) {
        pixels[x][0] = frameRule(copy[x][0], copy[x - 1][0]);
        pixels[x][h - 1] = frameRule(copy[x][h - 1], copy[x + 1][h - 1]);
    }
}

// Column x of `pixels` to be written as whole words: the grid's own words
// where its columns take whole words, else `scratch` holding a copy of the
// column, which doneWriting then writes back.
Word* columnForWriting(PixelGrid& pixels, std::int32_t x, Word* scratch) {
    if (Word* own = pixels.wordColumn(x)) return own;
    pixels.readColumn(x, scratch);
    return scratch;
}

void doneWriting(PixelGrid& pixels, std::int32_t x, const Word* words) {
    if (!pixels.wholeWordColumns()) pixels.writeColumn(x, words);
}

// The frame step on the left and right columns of `pixels` in place, once
// nothing else needs their old values: the left column looks up, the right
// column looks down, both at the values they had before.
void peelSideColumnsInPlace(PixelGrid& pixels) {
    const std::int32_t h = pixels.height();
    const std::size_t n = pixels.wordsPerColumn();
    const std::int32_t last = pixels.width() - 1;
    std::vector<Word> old(n);
    std::vector<Word> scratch(n);
    Word* left = columnForWriting(pixels, 0, scratch.data());
    std::copy(left, left + n, old.begin());
    writeRows(left, 1, h - 2, [&](std::size_t i) { return old[i] | rowAbove(old.data(), i); });
    doneWriting(pixels, 0, left);
    Word* right = columnForWriting(pixels, last, scratch.data());
    std::copy(right, right + n, old.begin());
    writeRows(right, 1, h - 2, [&](std::size_t i) { return old[i] | rowBelow(old.data(), i, n); });
    doneWriting(pixels, last, right);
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
    ColumnBuffers(std::size_t words, int count) : words_(words), data_(words * static_cast<std::size_t>(count), 0) {}
    Word* column(int index) { return data_.data() + words_ * static_cast<std::size_t>(index); }

private:
    std::size_t words_;
    std::vector<Word> data_;
};

// A ring of `size` column buffers standing for the columns of one grid:
// column x lives in slot x mod size until column x + size replaces it.
class ColumnRing {
public:
    ColumnRing(ColumnBuffers& buffers, int first, int size) : buffers_(buffers), first_(first), size_(size) {}
    Word* operator[](std::int32_t x) { return buffers_.column(first_ + static_cast<int>(x % size_)); }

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
    sweepColumns(firstCol, lastCol, progress, [&](std::int32_t x) {
        for (std::int32_t y = firstRow; y <= lastRow; ++y) dst[x][y] = src[x][y] | src[x + dx][y + dy];
    });
}

// dst[x][y] = 1 when src is not 0 at (x, y), or at both (x, y - 1) and (x, y + 1).
void sweepVerticalBridge(PixelGrid& dst, const PixelGrid& src, std::int32_t firstCol, std::int32_t lastCol,
                         std::int32_t firstRow, std::int32_t lastRow, Progress& progress) {
    sweepColumns(firstCol, lastCol, progress, [&](std::int32_t x) {
        for (std::int32_t y = firstRow; y <= lastRow; ++y) dst[x][y] = src[x][y] | (src[x][y - 1] & src[x][y + 1]);
    });
}

// dst[x][y] = 1 when src is not 0 at (x, y), or at both (x - 1, y) and (x + 1, y).
void sweepHorizontalBridge(PixelGrid& dst, const PixelGrid& src, std::int32_t firstCol, std::int32_t lastCol,
                           std::int32_t firstRow, std::int32_t lastRow, Progress& progress) {
    sweepColumns(firstCol, lastCol, progress, [&](std::int32_t x) {
        for (std::int32_t y = firstRow; y <= lastRow; ++y) dst[x][y] = src[x][y] | (src[x - 1][y] & src[x + 1][y]);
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
// stage that reads its old values is done. Each stage works on whole words.
void thinAllSidesPipelined(PixelGrid& pixels, Progress& progress) {
    const std::int32_t w = pixels.width();
    const std::int32_t h = pixels.height();
    const std::size_t n = pixels.wordsPerColumn();

    ColumnBuffers buffers(n, 17);
    Word* p0 = buffers.column(0);
    Word* c1 = buffers.column(1);
    Word* p4 = buffers.column(2);
    Word* c5 = buffers.column(3);
    Word* p7 = buffers.column(4);
    ColumnRing p2(buffers, 5, 2);
    ColumnRing c3(buffers, 7, 3);
    ColumnRing p6(buffers, 10, 2);
    ColumnRing c8(buffers, 12, 3);
    Word* foundCopy = buffers.column(15);  // for packed columns
    Word* outCopy = buffers.column(16);

    progress.setMax(scaledWidth(9, w, 0));
    progress.setPosition(0);

    auto copyColumn = [n](Word* to, const Word* from) { std::copy(from, from + n, to); };
    // out = c | (a & b) on rows first .. last (c, a, b the same rows of three columns).
    auto bridgedAcross = [](Word* out, const Word* c, const Word* a, const Word* b, std::int32_t first,
                            std::int32_t last) {
        writeRows(out, first, last, [&](std::size_t i) { return c[i] | (a[i] & b[i]); });
    };
    // out = c | (c above & c below) on rows first .. last.
    auto bridgedAlong = [n](Word* out, const Word* c, std::int32_t first, std::int32_t last) {
        writeRows(out, first, last, [&](std::size_t i) { return c[i] | (rowAbove(c, i) & rowBelow(c, i, n)); });
    };

    // Frame step, sweeps 1 and 2 for column x.
    auto throughSweep2 = [&](std::int32_t x) {
        const Word* found = pixels.columnWords(x, foundCopy);
        copyColumn(p0, found);
        if (x == 0) {
            writeRows(p0, 1, h - 2, [&](std::size_t i) { return found[i] | rowAbove(found, i); });  // looks above
        } else if (x == w - 1) {
            writeRows(p0, 1, h - 2, [&](std::size_t i) { return found[i] | rowBelow(found, i, n); });  // looks below
        } else {
            setBit(p0, 0, frameRule(bitOf(found, 0), pixels.at(x - 1, 0)));
            setBit(p0, h - 1, frameRule(bitOf(found, h - 1), pixels.at(x + 1, h - 1)));
        }
        progress.stepIt();
        copyColumn(c1, found);  // row 0 of the copy is not written by sweep 1
        writeRows(c1, 1, h - 1, [&](std::size_t i) { return p0[i] | rowAbove(p0, i); });
        progress.stepIt();
        Word* out = p2[x];
        copyColumn(out, p0);
        bridgedAlong(out, c1, 1, h - 2);
        if (x == 0) copyColumn(c3[0], c1);  // column 0 is not written by sweep 3
    };
    // Sweep 3 for column x >= 1.
    auto sweep3 = [&](std::int32_t x) {
        progress.stepIt();
        const Word* a = p2[x];
        const Word* b = p2[x - 1];
        Word* out = c3[x];
        for (std::size_t i = 0; i < n; ++i) out[i] = a[i] | b[i];
    };
    // Sweeps 4, 5 and 6 for column x.
    auto throughSweep6 = [&](std::int32_t x) {
        const Word* after4 = p2[x];
        if (x >= 1 && x <= w - 2) {
            progress.stepIt();
            bridgedAcross(p4, c3[x], c3[x - 1], c3[x + 1], 0, h - 1);
            after4 = p4;
        }
        progress.stepIt();
        copyColumn(c5, c3[x]);  // row h - 1 is not written by sweep 5
        writeRows(c5, 0, h - 2, [&](std::size_t i) { return after4[i] | rowBelow(after4, i, n); });
        progress.stepIt();
        Word* out = p6[x];
        copyColumn(out, after4);
        bridgedAlong(out, c5, 1, h - 2);
    };
    // Sweeps 7 and 8 for column x; columns 0 and w - 1 are final after sweep 7.
    auto throughSweep8 = [&](std::int32_t x) {
        const Word* after7 = p6[x];
        if (x <= w - 2) {
            progress.stepIt();
            const Word* a = p6[x];
            const Word* b = p6[x + 1];
            for (std::size_t i = 0; i < n; ++i) p7[i] = a[i] | b[i];
            after7 = p7;
        }
        progress.stepIt();
        Word* out = c8[x];
        // Rows 0 and h - 1 of the copy still hold the copy taken before sweep 7.
        copyColumn(out, p6[x]);
        bridgedAlong(out, after7, 1, h - 2);
        if (x == 0) {
            Word* column = columnForWriting(pixels, 0, outCopy);
            writeRows(column, 0, h - 1, [&](std::size_t i) { return after7[i]; });
            doneWriting(pixels, 0, column);
        }
        // No sweep writes the right-hand corners: they keep their values.
        if (x == w - 1) {
            Word* column = columnForWriting(pixels, w - 1, outCopy);
            writeRows(column, 1, h - 2, [&](std::size_t i) { return after7[i]; });
            doneWriting(pixels, w - 1, column);
        }
    };
    // Sweep 9 for column 1 <= x <= w - 2, straight into the raster.
    auto sweep9 = [&](std::int32_t x) {
        progress.stepIt();
        Word* column = columnForWriting(pixels, x, outCopy);
        bridgedAcross(column, c8[x], c8[x - 1], c8[x + 1], 0, h - 1);
        doneWriting(pixels, x, column);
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
    const std::size_t n = pixels.wordsPerColumn();

    ColumnBuffers buffers(n, 9);
    Word* eroded = buffers.column(0);
    ColumnRing cleaned(buffers, 1, 3);  // the copy after the vertical clean-up
    // Copies of the raster's columns, for packed columns.
    Word* foundCopy = buffers.column(4);
    Word* sideCopy = buffers.column(5);
    Word* leftCopy = buffers.column(6);
    Word* rightCopy = buffers.column(7);
    Word* outCopy = buffers.column(8);

    progress.setMax(progressMax);
    progress.setPosition(0);

    // Erosion and vertical clean-up of column x (1 <= x <= w - 2). The top and
    // bottom cells of the ring column carry the frame step's result for the
    // raster.
    auto erodeAndClean = [&](std::int32_t x) {
        const Word* found = pixels.columnWords(x, foundCopy);
        const Word* side = pixels.columnWords(x + dx, sideCopy);
        const std::uint8_t top = frameRule(bitOf(found, 0), pixels.at(x - 1, 0));
        const std::uint8_t bottom = frameRule(bitOf(found, h - 1), pixels.at(x + 1, h - 1));
        progress.stepIt();
        writeRows(eroded, 1, h - 2, [&](std::size_t i) {
            const Word shifted = dy == 0 ? side[i] : dy > 0 ? rowBelow(side, i, n) : rowAbove(side, i);
            return found[i] | shifted;
        });
        setBit(eroded, 0, top);
        setBit(eroded, h - 1, bottom);
        progress.stepIt();
        Word* out = cleaned[x];
        writeRows(out, 1, h - 2,
                  [&](std::size_t i) { return eroded[i] | (rowAbove(eroded, i) & rowBelow(eroded, i, n)); });
        setBit(out, 0, top);
        setBit(out, h - 1, bottom);
    };
    // Horizontal clean-up of column x, written into the raster with its frame cells.
    auto cleanAcross = [&](std::int32_t x) {
        progress.stepIt();
        const Word* centre = cleaned[x];
        const Word* left = x == 1 ? pixels.columnWords(0, leftCopy) : cleaned[x - 1];
        const Word* right = x == w - 2 ? pixels.columnWords(w - 1, rightCopy) : cleaned[x + 1];
        Word* out = columnForWriting(pixels, x, outCopy);
        writeRows(out, 1, h - 2, [&](std::size_t i) { return centre[i] | (left[i] & right[i]); });
        setBit(out, 0, bitOf(centre, 0));
        setBit(out, h - 1, bitOf(centre, h - 1));
        doneWriting(pixels, x, out);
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
