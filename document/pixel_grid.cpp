/*
 * Allocates the bit grid, chooses how far apart its columns lie, and copies, fills and compares
 * pixels in bulk. The constructor settles the stride first, because the word count, and with it
 * the choice between heap and mapping, follows from it; the deleter carries that choice on to the
 * release. Filling and same-stride copies work on the raw allocation, while the other operations
 * go through column views and so work whether or not a column starts on a word.
 */
#include "document/pixel_grid.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "document/progress.h"

namespace mz {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a grid comes from the ordinary heap.
constexpr std::size_t kMapThreshold = 4 * kHugePage;

}  // namespace

// munmap needs the length Allocate was left with after trimming, and 0 marks a heap block, so the
// deleter must stay with its pointer.
void detail::GridRelease::operator()(std::uint64_t* p) const noexcept {
    if (mappedBytes > 0)
        ::munmap(p, mappedBytes);
    else
        delete[] p;
}

// A large grid is mapped on a huge-page boundary and marked for transparent
// huge pages: its first writes then fault it in 2 MiB at a time instead of
// 4 KiB (where the system has no huge pages the advice is simply ignored).
std::unique_ptr<PixelGrid::Word[], detail::GridRelease> PixelGrid::Allocate(std::size_t words) {
    const std::size_t n = words * sizeof(Word);
    if (n < kMapThreshold) return {new (std::nothrow) Word[words], detail::GridRelease{}};
    const std::size_t bytes = (n + kHugePage - 1) / kHugePage * kHugePage;
    // mmap promises only page alignment, so 2 MiB extra ensure an aligned start inside. If the
    // address lies 1 MiB past a boundary, head is 1 MiB and the 1 MiB left behind the aligned part
    // is unmapped too.
    void* raw = ::mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return {nullptr, detail::GridRelease{}};
    auto* base = static_cast<std::uint8_t*>(raw);
    const auto address = reinterpret_cast<std::uintptr_t>(base);
    const std::size_t head = (kHugePage - address % kHugePage) % kHugePage;
    if (head > 0) ::munmap(base, head);
    if (kHugePage - head > 0) ::munmap(base + head + bytes, kHugePage - head);
    std::uint8_t* p = base + head;
    ::madvise(p, bytes, MADV_HUGEPAGE);
    return {reinterpret_cast<Word*>(p), detail::GridRelease{bytes}};
}

PixelGrid::PixelGrid(std::int32_t width, std::int32_t height, Layout layout) {
    if (width < 0 || height < 0)
        throw MezorinError(Message(MZ_TEXT("Message", "invalid raster size %1 x %2"), width, height));
    const auto h = static_cast<std::uint64_t>(height);
    const std::uint64_t padded = (h + 63) / 64 * 64;
    // Unused bits over all columns: height 100 pads to 128, which is 28 bits a column, so whole
    // words are kept up to 299,593 columns.
    const std::uint64_t padding = static_cast<std::uint64_t>(width) * (padded - h);
    const bool whole = layout == Layout::Auto && padding <= std::uint64_t{kMaxPaddingBytes} * 8;
    const std::uint64_t stride = whole ? padded : h;
    const std::uint64_t bits = static_cast<std::uint64_t>(width) * stride;
    // One spare word: a run of 64 bits read from the last pixel stays inside.
    const std::size_t words = bits == 0 ? 0 : static_cast<std::size_t>((bits + 63) / 64 + 1);
    if (words > 0) {
        data_ = Allocate(words);
        if (!data_)
            throw MezorinError(Message(MZ_TEXT("Message", "not enough memory for a raster of %1 x %2 pixels (%3 MiB)"),
                                       width, height, words * sizeof(Word) / (1024 * 1024)));
        // The one word set here; a 64-bit run starting near the last pixel can reach into it.
        data_[words - 1] = 0;
    }
    strideBits_ = stride;
    width_ = width;
    height_ = height;
}

namespace {

// Words of a grid's allocation.
std::size_t AllocatedWords(std::int32_t width, std::uint64_t strideBits) {
    // Must match the constructor's count, spare word included, because memset and memcpy rely on
    // it.
    const std::uint64_t bits = static_cast<std::uint64_t>(width) * strideBits;
    return bits == 0 ? 0 : static_cast<std::size_t>((bits + 63) / 64 + 1);
}

}  // namespace

void PixelGrid::readColumn(std::int32_t x, Word* out) const {
    const std::size_t n = wordsPerColumn();
    const ConstColumn column = (*this)[x];
    for (std::size_t k = 0; k < n; ++k) {
        const auto y = static_cast<std::int32_t>(k * 64);
        // With height 100 the second word takes 36 rows, and bits() clears the rest.
        const std::int32_t len = height_ - y < 64 ? height_ - y : 64;
        out[k] = column.bits(y, len);
    }
}

void PixelGrid::writeColumn(std::int32_t x, const Word* in) {
    const std::size_t n = wordsPerColumn();
    const Column column = (*this)[x];
    for (std::size_t k = 0; k < n; ++k) {
        const auto y = static_cast<std::int32_t>(k * 64);
        const std::int32_t len = height_ - y < 64 ? height_ - y : 64;
        // put keeps the bits beyond len, which in a packed grid belong to the next column.
        column.put(y, in[k], len);
    }
}

void PixelGrid::fill(std::uint8_t value) {
    const std::size_t words = AllocatedWords(width_, strideBits_);
    if (words > 0) std::memset(data_.get(), value != 0 ? 0xFF : 0, words * sizeof(Word));
}

PixelGrid PixelGrid::clone() const {
    // Auto arrives at the same stride for any whole-word grid, even a Packed one whose height
    // divides by 64, so copyFrom can use memcpy.
    PixelGrid copy(width_, height_, wholeWordColumns() ? Layout::Auto : Layout::Packed);
    copy.copyFrom(*this);
    return copy;
}

void PixelGrid::copyFrom(const PixelGrid& other) {
    if (strideBits_ == other.strideBits_) {
        // Counted from `other`, so a smaller target would be overrun; both sizes must agree.
        const std::size_t words = AllocatedWords(other.width_, other.strideBits_);
        if (words > 0) std::memcpy(data_.get(), other.data_.get(), words * sizeof(Word));
        return;
    }
    for (std::int32_t x = 0; x < width_; ++x) {
        const ConstColumn from = other[x];
        const Column to = (*this)[x];
        for (std::int32_t y = 0; y < height_; y += 64) {
            const std::int32_t len = height_ - y < 64 ? height_ - y : 64;
            to.put(y, from.bits(y, len), len);
        }
    }
}

bool PixelGrid::samePixels(const PixelGrid& other) const {
    if (width_ != other.width_ || height_ != other.height_) return false;
    if (height_ == 0) return true;
    for (std::int32_t x = 0; x < width_; ++x) {
        const ConstColumn a = (*this)[x];
        const ConstColumn b = other[x];
        for (std::int32_t y = 0; y < height_; y += 64) {
            const std::int32_t len = height_ - y < 64 ? height_ - y : 64;
            // Runs are compared instead of raw words, since padding may be uninitialized and
            // strides may differ.
            if (a.bits(y, len) != b.bits(y, len)) return false;
        }
    }
    return true;
}

}  // namespace mz
