// Terrain models as GeoTIFF through GDAL: one Float32 band with its
// georeference and a nodata value, written into memory by GDAL and committed
// through the program's one writer of files.
#pragma once

#include "session/terrain_export.h"

namespace mz {

// The value of the cells without a height.
inline constexpr double kTerrainNodata = -9999.0;

class GdalTerrainExport : public TerrainExportSupport {
public:
    void write(const std::string& path, const TerrainModel& model) const override;
};

}  // namespace mz
