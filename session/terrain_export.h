// Terrain models written by a raster library (gis/, through GDAL): the
// command layer knows only this interface; the front ends hand it an
// implementation when the program is built with the library
// (RunOptions::terrainExport).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/georeference.h"

namespace mz {

// A grid of heights in rows (cell (x, y) at y * width + x), NaN where there
// is none, and where it lies on the map.
struct TerrainModel {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<float> heights;
    Georeference georef;  // the model's own grid; empty: cells are pixels, y down
};

class TerrainExportSupport {
public:
    virtual ~TerrainExportSupport() = default;
    // Writes `model` to `path` as a GeoTIFF (Float32, one band, nodata for
    // the cells without a height), complete or not at all. Throws
    // MezorinError naming the file and the problem.
    virtual void write(const std::string& path, const TerrainModel& model) const = 0;
};

}  // namespace mz
