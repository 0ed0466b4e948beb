// Where the raster lies on the ground: an affine transform from pixel
// positions to map coordinates and the map's coordinate system. Plain data;
// reading and interpreting coordinate systems happens outside the core.
#pragma once

#include <array>
#include <optional>
#include <string>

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

}  // namespace mz
