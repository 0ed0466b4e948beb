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

void detail::GridRelease::operator()(std::uint8_t* p) const noexcept {
    if (mappedBytes > 0)
        ::munmap(p, mappedBytes);
    else
        delete[] p;
}

// A large grid is mapped on a huge-page boundary and marked for transparent
// huge pages: its first writes then fault it in 2 MiB at a time instead of
// 4 KiB (where the system has no huge pages the advice is simply ignored).
std::unique_ptr<std::uint8_t[], detail::GridRelease> PixelGrid::Allocate(std::size_t n) {
    if (n < kMapThreshold) return {new (std::nothrow) std::uint8_t[n], detail::GridRelease{}};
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
    return {p, detail::GridRelease{bytes}};
}

PixelGrid::PixelGrid(std::int32_t width, std::int32_t height) {
    if (width < 0 || height < 0)
        throw MezorinError("invalid raster size " + std::to_string(width) + " x " + std::to_string(height));
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (n > 0) {
        data_ = Allocate(n);
        if (!data_)
            throw MezorinError("not enough memory for a raster of " + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels (" + std::to_string(n / (1024 * 1024)) + " MiB)");
    }
    width_ = width;
    height_ = height;
}

void PixelGrid::fill(std::uint8_t value) {
    if (size() > 0) std::memset(data_.get(), value, size());
}

PixelGrid PixelGrid::clone() const {
    PixelGrid copy(width_, height_);
    copy.copyFrom(*this);
    return copy;
}

void PixelGrid::copyFrom(const PixelGrid& other) {
    if (other.size() > 0) std::memcpy(data_.get(), other.data_.get(), other.size());
}

}  // namespace mz
