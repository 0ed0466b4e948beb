// The repair filter: one in-place pass that fills background pixels with
// fewer than two background pixels among their four edge neighbours.
//
// The pass reads what it writes: a pixel filled at (x, y) already counts when
// (x, y + 1) is tested next and when column x + 1 is tested. Columns therefore
// go left to right and rows top to bottom. Across columns that is free (column
// x - 1 is final before column x starts); along a column it is a chain, but a
// short-lived one: fills are rare in a drawing, and where a run of rows has
// none, testing them all at once against the values in memory gives exactly
// what the row-by-row pass gives. Runs that contain a fill are redone row by row.

#include <cstdint>

#include "filters/filters.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mz {
namespace {

// The per-pixel rule on column `col` (neighbour columns `left`, already
// repaired, and `right`), rows first..last in ascending order.
void repairRows(std::uint8_t* col, const std::uint8_t* left, const std::uint8_t* right, std::int32_t first,
                std::int32_t last) {
    for (std::int32_t y = first; y <= last; ++y) {
        if (col[y] == 0) continue;
        const int sum = int{left[y]} + int{right[y]} + int{col[y - 1]} + int{col[y + 1]};
        if (sum < 2) col[y] = 0;
    }
}

#if defined(__SSE2__)

// Rows y .. y + 15 of column `col`: 0xFF in each byte whose row would be
// filled when tested against the values now in memory. If none would, the
// row-by-row pass changes none of them either: each row sees above it the row
// before, unchanged, and row y - 1 is already final. The sum is taken with
// saturating byte additions, which keeps "less than 2" exact for any bytes.
__m128i fills(const std::uint8_t* col, const std::uint8_t* left, const std::uint8_t* right, std::int32_t y) {
    auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const __m128i zero = _mm_setzero_si128();
    const __m128i sum = _mm_adds_epu8(_mm_adds_epu8(load(left + y), load(right + y)),
                                      _mm_adds_epu8(load(col + y - 1), load(col + y + 1)));
    const __m128i lessThanTwo = _mm_cmpeq_epi8(_mm_subs_epu8(sum, _mm_set1_epi8(1)), zero);
    return _mm_andnot_si128(_mm_cmpeq_epi8(load(col + y), zero), lessThanTwo);
}

bool anyFill(__m128i fillMask) { return _mm_movemask_epi8(fillMask) != 0; }

void repairColumn(std::uint8_t* col, const std::uint8_t* left, const std::uint8_t* right, std::int32_t height) {
    const std::int32_t last = height - 2;
    std::int32_t y = 1;
    // 64 rows per test; where one of them fills, the four quarters are taken
    // in order, each tested again once the one before it is settled.
    for (; y + 63 <= last; y += 64) {
        const __m128i any =
            _mm_or_si128(_mm_or_si128(fills(col, left, right, y), fills(col, left, right, y + 16)),
                         _mm_or_si128(fills(col, left, right, y + 32), fills(col, left, right, y + 48)));
        if (!anyFill(any)) continue;
        for (std::int32_t q = y; q < y + 64; q += 16)
            if (anyFill(fills(col, left, right, q))) repairRows(col, left, right, q, q + 15);
    }
    for (; y + 15 <= last; y += 16)
        if (anyFill(fills(col, left, right, y))) repairRows(col, left, right, y, y + 15);
    repairRows(col, left, right, y, last);
}

#else

void repairColumn(std::uint8_t* col, const std::uint8_t* left, const std::uint8_t* right, std::int32_t height) {
    repairRows(col, left, right, 1, height - 2);
}

#endif

}  // namespace

void RepairRaster(PixelGrid& pixels, Progress& progress) {
    const std::int32_t w = pixels.width();
    const std::int32_t h = pixels.height();
    progress.setMax(w);
    progress.setPosition(0);
    for (std::int32_t x = 1; x <= w - 2; ++x) {
        progress.advance();
        if (h >= 3) repairColumn(pixels[x], pixels[x - 1], pixels[x + 1], h);
    }
}

}  // namespace mz
