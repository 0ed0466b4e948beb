// The working scale: strokes thinner than the tracer's 5 x 5 window works
// with (about 4 to 6 pixels) are traced on a finer grid. The image's levels
// (luminance, or membership in the ink colours) are resampled by an integer
// factor before the threshold, so that the strokes come out about
// kTargetWidth pixels wide and smooth; the one-bit raster is never the one
// resampled, but for selection files, which have nothing else.
//
// Pixel i of the working grid at scale N has its centre at (i + 0.5) / N in
// the image's pixels (pixel corners at integers), so the working grid covers
// the image exactly and its georeference is the image's with the pixel size
// divided by N.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/georeference.h"
#include "document/pixel_grid.h"

namespace mz {

// The width the working scale aims at, and the widest a scale is chosen for.
inline constexpr double kTargetWidth = 5.0;
inline constexpr double kThinWidth = 4.0;
inline constexpr int kMaxScale = 4;
// The working grid is kept below this many pixels.
inline constexpr std::int64_t kMaxWorkingPixels = std::int64_t{1} << 31;

// The typical stroke width of a raster in pixels: the median over the stroke
// pixels of h v / sqrt(h^2 + v^2), h and v the lengths of the horizontal and
// vertical runs of stroke through the pixel (capped at 64), which is the
// width of a straight band at any angle. 0 without stroke.
double StrokeWidth(const PixelGrid& grid);

// The scale for strokes `width` pixels wide in an image of `pixels` pixels:
// 1 for strokes of kThinWidth and more (or none), else the whole factor that
// brings them nearest kTargetWidth, at least 2 and at most kMaxScale, lowered
// while the working grid would exceed kMaxWorkingPixels.
int ChooseScale(double width, std::int64_t pixels);

// The image's georeference for its working grid at `scale`: the pixel size
// divided by the scale. Without a geotransform, at a scale above 1 the
// geotransform that gives the image's own pixel coordinates (x the column,
// y minus the row, at pixel corners).
Georeference WorkingGeoreference(const Georeference& image, int scale);

// Thresholds a grid of levels (rows given one by one from the top) at
// `scale`: each working pixel takes the bilinear interpolation of the four
// levels around its centre (edges repeated), in exact integers, and is
// stroke when that is below `threshold` (with `invert`: at or above it). At
// scale 1 this is the plain threshold of each level.
class ScaledThreshold {
public:
    // `out` is width * scale by height * scale.
    ScaledThreshold(std::int32_t width, std::int32_t height, int scale, int threshold, bool invert, PixelGrid& out);
    // The next row of `width` levels.
    void addRow(const std::uint8_t* levels);
    // After the last row.
    void finish();

private:
    void emit(const std::uint8_t* upper, const std::uint8_t* lower, std::int32_t q, bool upperHalf);

    std::int32_t width_, height_;
    int scale_;
    std::int64_t cut_;  // threshold * (2 scale)^2
    bool invert_;
    PixelGrid& out_;
    std::vector<std::uint8_t> previous_;
    std::vector<std::int32_t> blend_;
    std::int32_t row_ = 0;
    // Per sub-position k of a pixel: the offset of the first neighbour (-1
    // or 0) and the weights of the two, summing to 2 scale.
    std::vector<std::array<int, 3>> taps_;
};

// A selection file's raster at `scale`: each pixel becomes scale x scale.
PixelGrid ScaledGrid(const PixelGrid& grid, int scale);

}  // namespace mz
