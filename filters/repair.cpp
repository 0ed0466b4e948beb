// The repair filter: one in-place pass that fills background pixels with
// fewer than two background pixels among their four edge neighbours.
//
// The pass reads what it writes: a pixel filled at (x, y) already counts when
// (x, y + 1) is tested next and when column x + 1 is tested. Columns therefore
// go left to right and rows top to bottom. Across columns that costs nothing
// (column x - 1 is final before column x starts); along a column it is a
// chain, which the vector path below resolves 64 rows at a time.

#include <cstddef>
#include <cstdint>

#include "filters/filters.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mz {
namespace {

// The per-pixel rule on column `col` (neighbour columns `left`, already
// repaired, and `right`), for rows first..last in ascending order.
void repairRows(std::uint8_t* col, const std::uint8_t* left, const std::uint8_t* right, std::int32_t first,
                std::int32_t last) {
    for (std::int32_t y = first; y <= last; ++y) {
        if (col[y] == 0) continue;
        const int sum = int{left[y]} + int{right[y]} + int{col[y - 1]} + int{col[y + 1]};
        if (sum < 2) col[y] = 0;
    }
}

#if defined(__SSE2__)

// Rows `y`..`y + 63` of a column at once. Write s for the sum of the left,
// right and lower neighbours (the lower one is not yet visited, so it is the
// value the pass found) and u for the upper neighbour as the pass has left it.
// A pixel p != 0 is kept exactly when s + u >= 2:
//   s >= 2            always kept ("generate"),
//   s == 1            kept when u != 0, i.e. when the pixel above was kept,
//   s == 0            kept when u >= 2, i.e. when the pixel above was kept and
//                     holds a value of 2 or more (never, for 0/1 rasters).
// So keep[y] = g[y] | (t[y] & keep[y - 1]): a carry chain. With the rows as
// the bits of 64-bit words, a = g | t and b = g, the carries of a + b + cin
// are exactly that chain, so one addition settles 64 rows.
class RepairBlock {
public:
    RepairBlock() : two_(_mm_set1_epi8(2)), one_(_mm_set1_epi8(1)), zero_(_mm_setzero_si128()) {
        bitOfByte_ = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
    }

    // Returns the carry out (whether row y + 63 was kept) given whether the
    // row above y is non-zero now.
    std::uint64_t run(std::uint8_t* col, const std::uint8_t* left, const std::uint8_t* right, std::size_t y,
                      std::uint64_t carryIn) const {
        std::uint64_t generate = 0;
        std::uint64_t transmit = 0;
        __m128i values[4];
        for (int k = 0; k < 4; ++k) {
            const std::size_t r = y + 16 * static_cast<std::size_t>(k);
            const __m128i p = load(col + r);
            const __m128i above = load(col + r - 1);
            const __m128i s = _mm_add_epi8(_mm_add_epi8(_mm_min_epu8(load(left + r), two_),
                                                        _mm_min_epu8(load(right + r), two_)),
                                           _mm_min_epu8(load(col + r + 1), two_));
            const __m128i stroke = _mm_cmpeq_epi8(p, zero_);                          // p == 0
            const __m128i sAtLeast2 = _mm_cmpgt_epi8(s, one_);                        // s <= 6
            const __m128i sIs1 = _mm_cmpeq_epi8(s, one_);
            const __m128i sIs0 = _mm_cmpeq_epi8(s, zero_);
            const __m128i aboveBelow2 = _mm_cmpeq_epi8(_mm_subs_epu8(above, one_), zero_);  // above < 2
            const __m128i g = _mm_andnot_si128(stroke, sAtLeast2);
            const __m128i t = _mm_andnot_si128(stroke, _mm_or_si128(sIs1, _mm_andnot_si128(aboveBelow2, sIs0)));
            generate |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(g))) << (16 * k);
            transmit |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(t))) << (16 * k);
            values[k] = p;
        }
        const std::uint64_t a = generate | transmit;
        const std::uint64_t b = generate;
        const std::uint64_t carries = (a + b + carryIn) ^ a ^ b;  // carry into each row
        const std::uint64_t keep = generate | (transmit & carries);
        for (int k = 0; k < 4; ++k) {
            const __m128i mask = expand(static_cast<std::uint32_t>((keep >> (16 * k)) & 0xFFFFu));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(col + y + 16 * static_cast<std::size_t>(k)),
                             _mm_and_si128(values[k], mask));
        }
        return keep >> 63;
    }

private:
    static __m128i load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

    // 16 mask bits to 16 bytes of 0x00 / 0xFF.
    __m128i expand(std::uint32_t bits) const {
        __m128i v = _mm_cvtsi32_si128(static_cast<int>(bits));
        v = _mm_unpacklo_epi8(v, v);   // b0 b0 b1 b1
        v = _mm_unpacklo_epi16(v, v);  // b0 x4, b1 x4
        v = _mm_unpacklo_epi32(v, v);  // b0 x8, b1 x8
        return _mm_cmpeq_epi8(_mm_and_si128(v, bitOfByte_), bitOfByte_);
    }

    __m128i two_, one_, zero_, bitOfByte_;
};

void repairColumn(std::uint8_t* col, const std::uint8_t* left, const std::uint8_t* right, std::int32_t height) {
    const RepairBlock block;
    std::int32_t y = 1;
    std::uint64_t carry = col[0] != 0;
    for (; y + 63 <= height - 2; y += 64) carry = block.run(col, left, right, static_cast<std::size_t>(y), carry);
    repairRows(col, left, right, y, height - 2);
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
