// Where the raster lies on the ground: an affine transform from pixel
// positions to map coordinates and the map's coordinate system. Plain data;
// reading and interpreting coordinate systems happens outside the core.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "document/message.h"

namespace mz {

struct Georeference {
    // x_map = t[0] + col * t[1] + row * t[2]
    // y_map = t[3] + col * t[4] + row * t[5]
    // with (col, row) at a pixel's top-left corner (GDAL's convention).
    std::optional<std::array<double, 6>> geoTransform;
    // The coordinate system as WKT; empty when unknown.
    std::string srsWkt;

    bool empty() const { return !geoTransform && srsWkt.empty(); }
};

// Why the transform `t` cannot place a raster of width x height pixels on the
// map, or nothing when it can: a coefficient that is not a finite number,
// pixels of no area (every pixel on one line or one point: the transform
// cannot be turned back into pixels, or only with rounding errors beyond a
// thousandth of a pixel), or a corner of the raster beyond the range of
// numbers. A transform that passes maps every point of the raster's extent to
// finite map coordinates and back to finite pixels.
std::optional<Message> WhyUnusableTransform(const std::array<double, 6>& t, std::int32_t width, std::int32_t height);

}  // namespace mz
