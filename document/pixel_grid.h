// The raster grid: `width` columns of `height` bytes, addressed pixels[x][y].
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace mz {

inline constexpr std::uint8_t kStroke = 0;      // ink, shown black
inline constexpr std::uint8_t kBackground = 1;  // shown white

namespace detail {
// Frees a grid's pixels: unmaps a mapped grid, deletes a heap one.
struct GridRelease {
    std::size_t mappedBytes = 0;  // 0: allocated with new[]
    void operator()(std::uint8_t* p) const noexcept;
};
}  // namespace detail

// Column-major grid in one contiguous allocation: column x occupies bytes
// [x*height, (x+1)*height). Move-only; copies are made explicitly.
//
// Filling it: grid[x] is the column array, so any band of rows (or block of
// columns) is written as grid[x][y] for the pixels it covers. A new grid is
// uninitialized: whoever makes one writes every pixel once, with no zero-fill
// before. Large grids are mapped in huge pages where the system allows, so
// that the first writes fault them in a few at a time.
class PixelGrid {
public:
    PixelGrid() = default;
    // Allocates an uninitialized grid; throws MezorinError when memory runs out.
    PixelGrid(std::int32_t width, std::int32_t height);
    PixelGrid(PixelGrid&&) noexcept = default;
    PixelGrid& operator=(PixelGrid&&) noexcept = default;
    PixelGrid(const PixelGrid&) = delete;
    PixelGrid& operator=(const PixelGrid&) = delete;

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::size_t size() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }
    bool empty() const { return size() == 0; }

    std::uint8_t* operator[](std::int32_t x) {
        return data_.get() + static_cast<std::size_t>(x) * static_cast<std::size_t>(height_);
    }
    const std::uint8_t* operator[](std::int32_t x) const {
        return data_.get() + static_cast<std::size_t>(x) * static_cast<std::size_t>(height_);
    }
    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }

    void fill(std::uint8_t value);
    // A new grid of the same size holding the same values.
    PixelGrid clone() const;
    // Copies every column of `other` (same size) into this grid.
    void copyFrom(const PixelGrid& other);

private:
    static std::unique_ptr<std::uint8_t[], detail::GridRelease> Allocate(std::size_t n);
    std::unique_ptr<std::uint8_t[], detail::GridRelease> data_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

}  // namespace mz
