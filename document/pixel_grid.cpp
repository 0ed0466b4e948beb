#include "document/pixel_grid.h"

#include <cstring>
#include <new>
#include <string>

#include "document/progress.h"

namespace mz {

PixelGrid::PixelGrid(std::int32_t width, std::int32_t height) {
    if (width < 0 || height < 0)
        throw MezorinError("invalid raster size " + std::to_string(width) + " x " + std::to_string(height));
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (n > 0) {
        data_.reset(new (std::nothrow) std::uint8_t[n]);
        if (!data_)
            throw MezorinError("not enough memory for a raster of " + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels (" + std::to_string(n / (1024 * 1024)) +
                               " MiB)");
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
