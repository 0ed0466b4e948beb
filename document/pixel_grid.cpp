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

PixelGrid::PixelGrid(std::int32_t width, std::int32_t height) {
    if (width < 0 || height < 0)
        throw MezorinError(Message(MZ_TEXT("Message", "invalid raster size %1 x %2"), width, height));
    const std::size_t stride = (static_cast<std::size_t>(height) + 63) / 64;
    const std::size_t words = static_cast<std::size_t>(width) * stride;
    if (words > 0) {
        data_ = Allocate(words);
        if (!data_)
            throw MezorinError(Message(MZ_TEXT("Message", "not enough memory for a raster of %1 x %2 pixels (%3 MiB)"),
                                       width, height, words * sizeof(Word) / (1024 * 1024)));
    }
    stride_ = stride;
    width_ = width;
    height_ = height;
}

void PixelGrid::fill(std::uint8_t value) {
    const std::size_t words = static_cast<std::size_t>(width_) * stride_;
    if (words > 0) std::memset(data_.get(), value != 0 ? 0xFF : 0, words * sizeof(Word));
}

PixelGrid PixelGrid::clone() const {
    PixelGrid copy(width_, height_);
    copy.copyFrom(*this);
    return copy;
}

void PixelGrid::copyFrom(const PixelGrid& other) {
    const std::size_t words = static_cast<std::size_t>(other.width_) * other.stride_;
    if (words > 0) std::memcpy(data_.get(), other.data_.get(), words * sizeof(Word));
}

bool PixelGrid::samePixels(const PixelGrid& other) const {
    if (width_ != other.width_ || height_ != other.height_) return false;
    if (height_ == 0) return true;
    const std::size_t full = static_cast<std::size_t>(height_) / 64;
    const std::int32_t tail = height_ % 64;
    const Word tailMask = tail == 0 ? 0 : BitRange(0, tail - 1);
    for (std::int32_t x = 0; x < width_; ++x) {
        const Word* a = column(x);
        const Word* b = other.column(x);
        for (std::size_t i = 0; i < full; ++i)
            if (a[i] != b[i]) return false;
        if (tail != 0 && ((a[full] ^ b[full]) & tailMask) != 0) return false;
    }
    return true;
}

}  // namespace mz
