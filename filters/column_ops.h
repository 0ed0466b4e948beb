// Column kernels shared by the filters. A column is a run of 64-bit words,
// one bit per row (1 for background); vertical neighbours are the same column
// shifted by one bit. Every kernel writes only the rows it is given and reads
// columns it does not write, so each result word comes from a few whole words
// of its operands: 64 pixels per operation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/pixel_grid.h"

namespace mz::detail {

using Word = std::uint64_t;

// Word i of a column of n words, each bit taken from the row above (y - 1);
// row -1 reads as 0.
inline Word rowAbove(const Word* col, std::size_t i) { return (col[i] << 1) | (i > 0 ? col[i - 1] >> 63 : 0); }

// Word i of a column of n words, each bit taken from the row below (y + 1);
// rows past the column read as 0.
inline Word rowBelow(const Word* col, std::size_t i, std::size_t n) {
    return (col[i] >> 1) | (i + 1 < n ? col[i + 1] << 63 : 0);
}

// Sets rows first .. last of `out` (n words) to word(i) for the word i they lie
// in; the other rows keep their bits. Nothing happens when last < first.
template <typename WordFn>
void writeRows(Word* out, std::int32_t first, std::int32_t last, WordFn&& word) {
    if (last < first) return;
    const auto i0 = static_cast<std::size_t>(first >> 6);
    const auto i1 = static_cast<std::size_t>(last >> 6);
    for (std::size_t i = i0; i <= i1; ++i) {
        const std::int32_t lo = i == i0 ? (first & 63) : 0;
        const std::int32_t hi = i == i1 ? (last & 63) : 63;
        const Word mask = BitRange(lo, hi);
        out[i] = (out[i] & ~mask) | (word(i) & mask);
    }
}

inline std::uint8_t bitOf(const Word* col, std::int32_t y) {
    return static_cast<std::uint8_t>((col[y >> 6] >> (y & 63)) & 1u);
}

inline void setBit(Word* col, std::int32_t y, std::uint8_t value) {
    const Word mask = Word{1} << (y & 63);
    if (value != 0)
        col[y >> 6] |= mask;
    else
        col[y >> 6] &= ~mask;
}

// Number of indices in first..last (inclusive), 0 when the range is empty.
inline std::size_t rangeLength(std::int32_t first, std::int32_t last) {
    return last < first ? 0 : static_cast<std::size_t>(static_cast<std::int64_t>(last) - first + 1);
}

}  // namespace mz::detail
