// Turning fuzz bytes into the inputs of the commands: small rasters and line
// documents. Bytes past the end read as zero, so every input is usable.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "document/geometry.h"
#include "document/pixel_grid.h"
#include "document/progress.h"

namespace mz::fuzz {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::int32_t int16() {
        const auto lo = byte();
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (byte() << 8)));
    }
    bool bit() {
        if (bits_ == 0) {
            current_ = byte();
            bits_ = 8;
        }
        --bits_;
        return ((current_ >> bits_) & 1u) != 0;
    }
    bool empty() const { return at_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::uint8_t current_ = 0;
    int bits_ = 0;
};

// A raster of up to `maxSide` columns and rows: either one bit per pixel
// (noise), or thick strokes between points given by the bytes on a white
// ground (lines the tracer can follow).
inline PixelGrid Raster(Bytes& in, std::int32_t maxSide) {
    const std::int32_t width = in.byte() % (maxSide + 1);
    const std::int32_t height = in.byte() % (maxSide + 1);
    const std::uint8_t style = in.byte();
    // Bit 1: columns packed bit after bit instead of in whole words.
    PixelGrid grid(width, height, (style & 2) != 0 ? PixelGrid::Layout::Packed : PixelGrid::Layout::Auto);
    if (style % 2 == 0 || width == 0 || height == 0) {
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) grid[x][y] = in.bit() ? 1 : 0;
        return grid;
    }
    grid.fill(1);
    while (!in.empty()) {
        const std::int32_t x0 = in.byte() % width, y0 = in.byte() % height;
        const std::int32_t x1 = in.byte() % width, y1 = in.byte() % height;
        const std::int32_t pen = 1 + in.byte() % 6;
        const std::int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (std::int32_t s = 0; s <= steps; ++s) {
            const std::int32_t cx = steps == 0 ? x0 : x0 + (x1 - x0) * s / steps;
            const std::int32_t cy = steps == 0 ? y0 : y0 + (y1 - y0) * s / steps;
            for (std::int32_t dx = 0; dx < pen; ++dx)
                for (std::int32_t dy = 0; dy < pen; ++dy)
                    if (cx + dx < width && cy + dy < height) grid[cx + dx][cy + dy] = 0;
        }
    }
    return grid;
}

inline bool SameGrid(const PixelGrid& a, const PixelGrid& b) { return a.samePixels(b); }

// Counts the changes of the bar, for comparing two runs.
class CountingProgress : public Progress {
public:
    std::int64_t changes = 0;
    bool same(const CountingProgress& o) const {
        return changes == o.changes && position() == o.position() && max() == o.max();
    }

protected:
    void changed() override { ++changes; }
};

// Stops the run with a core dump that libFuzzer reports with the input.
[[noreturn]] inline void Mismatch() { std::abort(); }

}  // namespace mz::fuzz
