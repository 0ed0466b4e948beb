// The raster grid: `width` columns of `height` pixels, addressed pixels[x][y],
// one bit per pixel.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace mz {

inline constexpr std::uint8_t kStroke = 0;      // ink, shown black
inline constexpr std::uint8_t kBackground = 1;  // shown white

namespace detail {
// Frees a grid's words: unmaps a mapped grid, deletes a heap one.
struct GridRelease {
    std::size_t mappedBytes = 0;  // 0: allocated with new[]
    void operator()(std::uint64_t* p) const noexcept;
};
}  // namespace detail

// Column-major grid of bits in one contiguous allocation. Column x is a run of
// wordsPerColumn() 64-bit words; pixel (x, y) is bit y % 64 of word y / 64 of
// it, 1 for background and 0 for stroke. The bits past the last row of a
// column are padding: nothing reads them as pixels, and word-wise code masks
// them out. Move-only; copies are made explicitly.
//
// Reading and writing a pixel: grid[x][y] (or at(x, y) and set(x, y, v)) gives
// kStroke or kBackground, and takes any byte, where 0 is stroke and anything
// else background. Word-wise code takes column(x). A new grid is
// uninitialized: whoever makes one writes every pixel once, with no fill
// before. Large grids are mapped in huge pages where the system allows.
class PixelGrid {
public:
    using Word = std::uint64_t;

    // One pixel of a column, as a byte of 0 or 1.
    class PixelRef {
    public:
        PixelRef(Word* word, Word mask) : word_(word), mask_(mask) {}
        operator std::uint8_t() const { return (*word_ & mask_) != 0 ? kBackground : kStroke; }
        PixelRef& operator=(std::uint8_t value) {
            if (value != 0)
                *word_ |= mask_;
            else
                *word_ &= ~mask_;
            return *this;
        }
        PixelRef& operator=(const PixelRef& other) { return *this = static_cast<std::uint8_t>(other); }
        PixelRef& operator^=(std::uint8_t value) {
            if ((value & 1) != 0) *word_ ^= mask_;
            return *this;
        }

    private:
        Word* word_;
        Word mask_;
    };

    class Column {
    public:
        explicit Column(Word* words) : words_(words) {}
        PixelRef operator[](std::int32_t y) const {
            return {words_ + (static_cast<std::uint32_t>(y) >> 6), Word{1} << (static_cast<std::uint32_t>(y) & 63)};
        }
        Word* words() const { return words_; }

    private:
        Word* words_;
    };

    class ConstColumn {
    public:
        explicit ConstColumn(const Word* words) : words_(words) {}
        std::uint8_t operator[](std::int32_t y) const {
            const auto i = static_cast<std::uint32_t>(y);
            return static_cast<std::uint8_t>((words_[i >> 6] >> (i & 63)) & 1u);
        }
        const Word* words() const { return words_; }

    private:
        const Word* words_;
    };

    PixelGrid() = default;
    // Allocates an uninitialized grid; throws MezorinError when memory runs out.
    PixelGrid(std::int32_t width, std::int32_t height);
    PixelGrid(PixelGrid&&) noexcept = default;
    PixelGrid& operator=(PixelGrid&&) noexcept = default;
    PixelGrid(const PixelGrid&) = delete;
    PixelGrid& operator=(const PixelGrid&) = delete;

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    // Number of pixels.
    std::size_t size() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }
    bool empty() const { return size() == 0; }
    // Words per column: the height rounded up to whole words.
    std::size_t wordsPerColumn() const { return stride_; }

    Column operator[](std::int32_t x) { return Column(column(x)); }
    ConstColumn operator[](std::int32_t x) const { return ConstColumn(column(x)); }
    std::uint8_t at(std::int32_t x, std::int32_t y) const { return (*this)[x][y]; }
    void set(std::int32_t x, std::int32_t y, std::uint8_t value) { (*this)[x][y] = value; }

    Word* column(std::int32_t x) { return data_.get() + static_cast<std::size_t>(x) * stride_; }
    const Word* column(std::int32_t x) const { return data_.get() + static_cast<std::size_t>(x) * stride_; }

    void fill(std::uint8_t value);
    // A new grid of the same size holding the same values.
    PixelGrid clone() const;
    // Copies every column of `other` (same size) into this grid.
    void copyFrom(const PixelGrid& other);
    // Whether both grids have the same size and the same pixels (padding aside).
    bool samePixels(const PixelGrid& other) const;

private:
    static std::unique_ptr<Word[], detail::GridRelease> Allocate(std::size_t words);
    std::unique_ptr<Word[], detail::GridRelease> data_;
    std::size_t stride_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

// Bits first .. last (inclusive, first <= last < 64) of a word set.
inline std::uint64_t BitRange(std::int32_t first, std::int32_t last) {
    return (~std::uint64_t{0} >> (63 - last)) & (~std::uint64_t{0} << first);
}

// The len (1 .. 64) bits of a column from row y on, in the low bits.
inline std::uint64_t ColumnBits(const std::uint64_t* column, std::int32_t y, std::int32_t len) {
    const auto i = static_cast<std::uint32_t>(y) >> 6;
    const auto b = static_cast<std::uint32_t>(y) & 63;
    std::uint64_t v = column[i] >> b;
    if (b + static_cast<std::uint32_t>(len) > 64) v |= column[i + 1] << (64 - b);
    return len == 64 ? v : v & ((std::uint64_t{1} << len) - 1);
}

// Number of background pixels in rows y .. y + len - 1 of a column (len >= 0).
inline std::int32_t CountBackground(const std::uint64_t* column, std::int32_t y, std::int32_t len) {
    std::int32_t n = 0;
    while (len > 0) {
        const std::int32_t take = len < 64 ? len : 64;
        n += std::popcount(ColumnBits(column, y, take));
        y += take;
        len -= take;
    }
    return n;
}

// Writes the len (1 .. 64) low bits of `bits` into rows y .. y + len - 1 of a column.
inline void PutColumnBits(std::uint64_t* column, std::int32_t y, std::uint64_t bits, std::int32_t len) {
    const auto i = static_cast<std::uint32_t>(y) >> 6;
    const auto b = static_cast<std::uint32_t>(y) & 63;
    const std::uint64_t mask = len == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << len) - 1;
    bits &= mask;
    column[i] = (column[i] & ~(mask << b)) | (bits << b);
    if (b + static_cast<std::uint32_t>(len) > 64) {
        const std::uint32_t spill = 64 - b;
        column[i + 1] = (column[i + 1] & ~(mask >> spill)) | (bits >> spill);
    }
}

}  // namespace mz
