// The luminance of image pixels and Otsu's threshold: the rules every image
// reader applies to turn a scan into a raster.
//
// Luminance of an 8-bit colour (ITU-R BT.601 weights, rounded):
//     Y = (299 R + 587 G + 114 B + 500) / 1000   (integer division)
// so a grey pixel (R = G = B = g) has Y = g. A pixel with alpha a is first
// laid over white paper: c' = (c a + 255 (255 - a) + 127) / 255 per channel.
// 16-bit samples are reduced to 8 bits with rounding (v / 257).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/pixel_grid.h"

namespace mz {

using LuminanceHistogram = std::array<std::uint64_t, 256>;

// The threshold of an image with fewer than two luminance levels, where Otsu's
// method has nothing to separate: a blank page stays background, a black one
// becomes all stroke.
inline constexpr int kSingleLevelThreshold = 128;

constexpr int Luminance(int r, int g, int b) { return (299 * r + 587 * g + 114 * b + 500) / 1000; }

// One 8-bit channel with alpha `a` laid over white.
constexpr int OverWhite(int c, int a) { return (c * a + 255 * (255 - a) + 127) / 255; }

// Luminance of a colour with straight (not premultiplied) alpha, over white.
constexpr int LuminanceOver(int r, int g, int b, int a) {
    if (a == 255) return Luminance(r, g, b);
    return Luminance(OverWhite(r, a), OverWhite(g, a), OverWhite(b, a));
}

// A 16-bit sample as 8 bits, rounded to the nearest level.
constexpr int Reduce16(int v) { return (v * 255 + 32767) / 65535; }

// Otsu's threshold T (1..255; stroke = levels below T) of a histogram: T splits
// the levels into {< T} and {>= T} so that the between-class variance
// w0 w1 (m0 - m1)^2 is largest. Moving T across empty levels does not change
// the classes; of the first best split, T is the first level at or above the
// midpoint between the darker class's highest level a and the lighter class's
// lowest level b, (a + b + 1) / 2. With fewer than two non-empty levels the
// result is kSingleLevelThreshold.
int OtsuThreshold(const LuminanceHistogram& histogram);

// The threshold rule of an image: stroke below `threshold`, or with `invert`
// (light strokes on a dark ground) at or above it.
struct ThresholdChoice {
    int threshold = kSingleLevelThreshold;
    bool invert = false;
};

// A small picture of an image's luminance, rows top-down, for choosing the
// threshold.
struct LuminancePreview {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> luminance;
};

// Whether a pixel of luminance `level` is stroke: below the threshold, or with
// `invert` (light strokes on a dark ground) at or above it, the exact
// complement. The table has the stroke/background value of every level.
std::array<std::uint8_t, 256> StrokeTable(int threshold, bool invert);

// Counts luminance levels run by run. Four partial counts, so that long runs
// of one level (paper) do not wait on the same counter.
class HistogramCounter {
public:
    void add(const std::uint8_t* levels, std::size_t n);
    LuminanceHistogram total() const;

private:
    std::array<LuminanceHistogram, 4> partial_{};
};

// The luminance levels of an image, one byte per pixel, column-major like the
// raster: column x occupies bytes [x*height, (x+1)*height). Uninitialized on
// creation; move-only.
class LuminanceGrid {
public:
    LuminanceGrid() = default;
    // Throws MezorinError when memory runs out.
    LuminanceGrid(std::int32_t width, std::int32_t height);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::size_t size() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }

    std::uint8_t* operator[](std::int32_t x) {
        return data_.get() + static_cast<std::size_t>(x) * static_cast<std::size_t>(height_);
    }
    const std::uint8_t* operator[](std::int32_t x) const {
        return data_.get() + static_cast<std::size_t>(x) * static_cast<std::size_t>(height_);
    }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

// The raster of a grid of luminance levels, by StrokeTable(choice.threshold,
// choice.invert).
PixelGrid Threshold(const LuminanceGrid& levels, const ThresholdChoice& choice);

}  // namespace mz
