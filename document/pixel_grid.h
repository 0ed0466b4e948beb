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

// Bits first .. last (inclusive, first <= last < 64) of a word set.
inline std::uint64_t BitRange(std::int32_t first, std::int32_t last) {
    return (~std::uint64_t{0} >> (63 - last)) & (~std::uint64_t{0} << first);
}

// Runs of bits in an array of 64-bit words: bit `pos` is bit pos % 64 of word
// pos / 64. A run may cross word edges; the word after the one holding the
// run's last bit must be readable (and, for PutColumnBits, writable) when the
// run crosses into it.

// The len (1 .. 64) bits from bit pos on, in the low bits.
inline std::uint64_t ColumnBits(const std::uint64_t* words, std::uint64_t pos, std::int32_t len) {
    const std::uint64_t i = pos >> 6;
    const auto b = static_cast<std::uint32_t>(pos & 63);
    std::uint64_t v = words[i] >> b;
    if (b + static_cast<std::uint32_t>(len) > 64) v |= words[i + 1] << (64 - b);
    return len == 64 ? v : v & ((std::uint64_t{1} << len) - 1);
}

// Number of set (background) bits among the len (>= 0) bits from bit pos on.
inline std::int32_t CountBackground(const std::uint64_t* words, std::uint64_t pos, std::int32_t len) {
    std::int32_t n = 0;
    while (len > 0) {
        const std::int32_t take = len < 64 ? len : 64;
        n += std::popcount(ColumnBits(words, pos, take));
        pos += static_cast<std::uint64_t>(take);
        len -= take;
    }
    return n;
}

// Writes the len (1 .. 64) low bits of `bits` into the bits from bit pos on;
// the other bits keep their values.
inline void PutColumnBits(std::uint64_t* words, std::uint64_t pos, std::uint64_t bits, std::int32_t len) {
    const std::uint64_t i = pos >> 6;
    const auto b = static_cast<std::uint32_t>(pos & 63);
    const std::uint64_t mask = len == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << len) - 1;
    bits &= mask;
    words[i] = (words[i] & ~(mask << b)) | (bits << b);
    if (b + static_cast<std::uint32_t>(len) > 64) {
        const std::uint32_t spill = 64 - b;
        words[i + 1] = (words[i + 1] & ~(mask >> spill)) | (bits >> spill);
    }
}

// Column-major grid of bits in one contiguous allocation, 1 for background
// and 0 for stroke. Column x is the run of `height` bits from bit
// x * bitsPerColumn() of words() on (see ColumnBits), pixel (x, y) its bit y.
// Columns take whole words (bitsPerColumn() the height rounded up to 64, the
// bits past the last row padding that nothing reads as pixels) unless that
// padding would come to more than kMaxPaddingBytes over the whole grid; then
// (and in a grid made Packed) each column starts right where the one before
// ends. Either way the grid takes at most one bit a pixel plus a constant, and
// one spare word past the last column lets a run of 64 bits be read from any
// pixel. Move-only; copies are made explicitly.
//
// Reading and writing a pixel: grid[x][y] (or at(x, y) and set(x, y, v)) gives
// kStroke or kBackground, and takes any byte, where 0 is stroke and anything
// else background. Word-wise code reads and writes runs of a column through
// grid[x] (bits, put, countBackground), or, where columns take whole words,
// the column's words themselves (wordColumn); readColumn and writeColumn move
// a column to and from whole words of its own. A new grid is uninitialized:
// whoever makes one writes every pixel once, with no fill before. Large grids
// are mapped in huge pages where the system allows.
class PixelGrid {
public:
    using Word = std::uint64_t;
    enum class Layout { Auto, Packed };
    static constexpr std::size_t kMaxPaddingBytes = std::size_t{1} << 20;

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

    // A column: row y is bit first() + y of words().
    class Column {
    public:
        Column(Word* words, std::uint32_t first) : words_(words), first_(first) {}
        PixelRef operator[](std::int32_t y) const {
            const std::uint64_t pos = first_ + static_cast<std::uint64_t>(static_cast<std::uint32_t>(y));
            return {words_ + (pos >> 6), Word{1} << (pos & 63)};
        }
        // The len (1 .. 64) rows from y on, in the low bits.
        Word bits(std::int32_t y, std::int32_t len) const { return ColumnBits(words_, pos(y), len); }
        // Writes rows y .. y + len - 1 (len 1 .. 64) from the low bits of `value`.
        void put(std::int32_t y, Word value, std::int32_t len) const { PutColumnBits(words_, pos(y), value, len); }
        std::int32_t countBackground(std::int32_t y, std::int32_t len) const {
            return CountBackground(words_, pos(y), len);
        }
        Word* words() const { return words_; }
        std::uint32_t first() const { return first_; }

    private:
        std::uint64_t pos(std::int32_t y) const {
            return first_ + static_cast<std::uint64_t>(static_cast<std::uint32_t>(y));
        }
        Word* words_;
        std::uint32_t first_;
    };

    class ConstColumn {
    public:
        ConstColumn(const Word* words, std::uint32_t first) : words_(words), first_(first) {}
        std::uint8_t operator[](std::int32_t y) const {
            const std::uint64_t p = pos(y);
            return static_cast<std::uint8_t>((words_[p >> 6] >> (p & 63)) & 1u);
        }
        Word bits(std::int32_t y, std::int32_t len) const { return ColumnBits(words_, pos(y), len); }
        std::int32_t countBackground(std::int32_t y, std::int32_t len) const {
            return CountBackground(words_, pos(y), len);
        }
        const Word* words() const { return words_; }
        std::uint32_t first() const { return first_; }

    private:
        std::uint64_t pos(std::int32_t y) const {
            return first_ + static_cast<std::uint64_t>(static_cast<std::uint32_t>(y));
        }
        const Word* words_;
        std::uint32_t first_;
    };

    PixelGrid() = default;
    // Allocates an uninitialized grid; throws MezorinError when memory runs
    // out. Packed: columns packed whatever their padding would be.
    PixelGrid(std::int32_t width, std::int32_t height, Layout layout = Layout::Auto);
    PixelGrid(PixelGrid&&) noexcept = default;
    PixelGrid& operator=(PixelGrid&&) noexcept = default;
    PixelGrid(const PixelGrid&) = delete;
    PixelGrid& operator=(const PixelGrid&) = delete;

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    // Number of pixels.
    std::size_t size() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }
    bool empty() const { return size() == 0; }
    // The height rounded up to whole words: the words of a column on its own.
    std::size_t wordsPerColumn() const { return (static_cast<std::size_t>(height_) + 63) / 64; }
    // Distance in bits from one column to the next.
    std::uint64_t bitsPerColumn() const { return strideBits_; }
    // Whether every column starts a word (and takes wordsPerColumn() words).
    bool wholeWordColumns() const { return strideBits_ % 64 == 0; }
    // The bit of words() holding pixel (x, y).
    std::uint64_t bitIndex(std::int32_t x, std::int32_t y) const {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) * strideBits_ + static_cast<std::uint32_t>(y);
    }
    Word* words() { return data_.get(); }
    const Word* words() const { return data_.get(); }

    Column operator[](std::int32_t x) {
        const std::uint64_t pos = bitIndex(x, 0);
        return Column(data_.get() + (pos >> 6), static_cast<std::uint32_t>(pos & 63));
    }
    ConstColumn operator[](std::int32_t x) const {
        const std::uint64_t pos = bitIndex(x, 0);
        return ConstColumn(data_.get() + (pos >> 6), static_cast<std::uint32_t>(pos & 63));
    }
    std::uint8_t at(std::int32_t x, std::int32_t y) const { return (*this)[x][y]; }
    void set(std::int32_t x, std::int32_t y, std::uint8_t value) { (*this)[x][y] = value; }

    // Column x's own words where columns take whole words, else nullptr.
    Word* wordColumn(std::int32_t x) { return wholeWordColumns() ? data_.get() + (bitIndex(x, 0) >> 6) : nullptr; }
    const Word* wordColumn(std::int32_t x) const {
        return wholeWordColumns() ? data_.get() + (bitIndex(x, 0) >> 6) : nullptr;
    }
    // Copies column x into wordsPerColumn() words, row y at bit y; the bits
    // past the last row are 0.
    void readColumn(std::int32_t x, Word* out) const;
    // Writes column x from wordsPerColumn() words laid out as readColumn's.
    void writeColumn(std::int32_t x, const Word* in);
    // Column x's words where columns take whole words, else a copy of it in
    // `scratch` (wordsPerColumn() words).
    const Word* columnWords(std::int32_t x, Word* scratch) const {
        if (const Word* own = wordColumn(x)) return own;
        readColumn(x, scratch);
        return scratch;
    }

    void fill(std::uint8_t value);
    // A new grid of the same size and layout holding the same values.
    PixelGrid clone() const;
    // Copies every column of `other` (same size) into this grid.
    void copyFrom(const PixelGrid& other);
    // Whether both grids have the same size and the same pixels (padding aside).
    bool samePixels(const PixelGrid& other) const;

private:
    static std::unique_ptr<Word[], detail::GridRelease> Allocate(std::size_t words);
    std::unique_ptr<Word[], detail::GridRelease> data_;
    std::uint64_t strideBits_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

}  // namespace mz
