// The repair filter: one in-place pass that fills background pixels with
// fewer than two background pixels among their four edge neighbours.
//
// The pass reads what it writes: a pixel filled at (x, y) already counts when
// (x, y + 1) is tested next and when column x + 1 is tested. Columns therefore
// go left to right and rows top to bottom. Across columns that is free (column
// x - 1 is final before column x starts); along a column it is a chain, but a
// short-lived one: fills are rare in a drawing, and where a word of 64 rows
// has none when all its rows are tested at once against the values in memory,
// the row-by-row pass has none either. Where it has some, the first is filled
// and the rows below it are tested again.

#include <cstdint>
#include <utility>
#include <vector>

#include "filters/filters.h"

namespace mz {
namespace {

using Word = std::uint64_t;

// Rows (as bits) with at least two of the four neighbours set.
Word atLeastTwo(Word left, Word right, Word up, Word down) {
    return (left & right) | ((left | right) & (up | down)) | (up & down);
}

// Column `col` with neighbour columns `left` (already repaired) and `right`;
// `words` words of which rows 1 .. height - 2 are tested.
void repairColumn(Word* col, const Word* left, const Word* right, std::int32_t height) {
    const auto words = static_cast<std::size_t>((height + 63) / 64);
    const std::int32_t last = height - 2;
    for (std::size_t i = 0; i < words; ++i) {
        const std::int32_t base = static_cast<std::int32_t>(i) * 64;
        if (base > last) break;
        // Rows 1 .. height - 2 within this word.
        const std::int32_t lo = base == 0 ? 1 : 0;
        const std::int32_t hi = last - base >= 63 ? 63 : last - base;
        const Word tested = BitRange(lo, hi);
        const Word above = i > 0 ? col[i - 1] >> 63 : 0;          // final
        const Word below = i + 1 < words ? col[i + 1] << 63 : 0;  // as found
        Word c = col[i];
        Word done = 0;  // rows already decided
        for (;;) {
            const Word up = (c << 1) | above;
            const Word down = (c >> 1) | below;
            const Word fill = c & tested & ~done & ~atLeastTwo(left[i], right[i], up, down);
            if (fill == 0) break;
            const Word first = fill & (~fill + 1);
            c &= ~first;
            done |= first | (first - 1);
        }
        col[i] = c;
    }
}

}  // namespace

void RepairRaster(PixelGrid& pixels, Progress& progress) {
    const std::int32_t w = pixels.width();
    const std::int32_t h = pixels.height();
    progress.setMax(w);
    progress.setPosition(0);
    if (pixels.wholeWordColumns()) {
        for (std::int32_t x = 1; x <= w - 2; ++x) {
            progress.advance();
            if (h >= 3) repairColumn(pixels.wordColumn(x), pixels.wordColumn(x - 1), pixels.wordColumn(x + 1), h);
        }
        return;
    }
    // Packed columns: each column in words of its own, the left one as
    // repaired and the right one as found, the result written back.
    const std::size_t n = pixels.wordsPerColumn();
    std::vector<Word> buffers(3 * n);
    Word* left = buffers.data();
    Word* centre = left + n;
    Word* right = centre + n;
    for (std::int32_t x = 1; x <= w - 2; ++x) {
        progress.advance();
        if (h < 3) continue;
        if (x == 1) {
            pixels.readColumn(0, left);
            pixels.readColumn(1, centre);
        }
        pixels.readColumn(x + 1, right);
        repairColumn(centre, left, right, h);
        pixels.writeColumn(x, centre);
        std::swap(left, centre);
        std::swap(centre, right);
    }
}

}  // namespace mz
