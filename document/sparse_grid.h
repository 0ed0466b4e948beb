// A read-only copy of a raster grid that keeps only the parts holding ink.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/pixel_grid.h"

namespace mz {

// The pixels of a PixelGrid as they were when the copy was made, at the same
// bit positions (PixelGrid::bitIndex), stored in blocks of kBlockWords words
// of which only those holding a stroke pixel are kept: a block without one
// reads as background. Most large rasters are mostly empty, and the copy then
// takes little more than its ink (plus 4 bytes for every kBlockWords * 64
// pixels). Bits that are no pixel (a column's padding) read as background.
class SparseGrid {
public:
    using Word = PixelGrid::Word;
    static constexpr std::size_t kBlockWords = 64;

    SparseGrid() = default;
    explicit SparseGrid(const PixelGrid& grid);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    bool empty() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) == 0; }
    // Blocks kept.
    std::size_t storedBlocks() const { return blocks_.size() / kBlockWords; }

    std::uint8_t at(std::int32_t x, std::int32_t y) const {
        const std::uint64_t pos = bitIndex(x, y);
        return static_cast<std::uint8_t>((word(pos >> 6) >> (pos & 63)) & 1u);
    }
    // The len (1 .. 64) rows of column x from y on, in the low bits (as
    // PixelGrid::ConstColumn::bits).
    Word bits(std::int32_t x, std::int32_t y, std::int32_t len) const {
        const std::uint64_t pos = bitIndex(x, y);
        const std::uint64_t i = pos >> 6;
        const auto b = static_cast<std::uint32_t>(pos & 63);
        Word v = word(i) >> b;
        if (b + static_cast<std::uint32_t>(len) > 64) v |= word(i + 1) << (64 - b);
        return len == 64 ? v : v & ((Word{1} << len) - 1);
    }

    // Calls f(x, y) for every stroke pixel, column by column, each column from the top.
    template <class F>
    void forEachStroke(F&& f) const {
        for (std::size_t b = 0; b < slots_.size(); ++b) {
            if (slots_[b] == 0) continue;
            const Word* block = blocks_.data() + (slots_[b] - 1) * kBlockWords;
            for (std::size_t k = 0; k < kBlockWords; ++k) {
                Word strokes = ~block[k];
                const std::uint64_t base = (static_cast<std::uint64_t>(b) * kBlockWords + k) * 64;
                while (strokes != 0) {
                    const std::uint64_t pos = base + static_cast<std::uint64_t>(std::countr_zero(strokes));
                    strokes &= strokes - 1;
                    f(static_cast<std::int32_t>(pos / strideBits_), static_cast<std::int32_t>(pos % strideBits_));
                }
            }
        }
    }

private:
    std::uint64_t bitIndex(std::int32_t x, std::int32_t y) const {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) * strideBits_ + static_cast<std::uint32_t>(y);
    }
    Word word(std::uint64_t i) const {
        const std::uint64_t b = i / kBlockWords;
        if (b >= slots_.size() || slots_[b] == 0) return ~Word{0};
        return blocks_[(slots_[b] - 1) * kBlockWords + i % kBlockWords];
    }

    // For each block, 0 when it is not kept, else its number among the kept ones + 1.
    std::vector<std::uint32_t> slots_;
    std::vector<Word> blocks_;
    std::uint64_t strideBits_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

}  // namespace mz
