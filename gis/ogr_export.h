// Map exports through GDAL/OGR: the traced lines, their connections, the
// merged lines and the ends the join left without a partner, as vector layers
// in map coordinates, in any vector format OGR writes.
//
// Coordinates: a traced vertex (the top-left corner of its tracking window)
// is moved by kExportShift to the window's centre pixel and to that pixel's
// centre (+0.5), then through the raster's geotransform. Without one the
// transform is (0, 1, 0, 0, 0, -1): x = column, y = -row, at pixel corners, so
// that the lines lie on the image as a GIS program shows it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "session/map_export.h"

namespace mz {

class OgrMapExport : public MapExportSupport {
public:
    bool handles(const std::string& path, const std::string& format) const override;
    std::optional<std::string> whyUnknownFormat(const std::string& format) const override;
    std::optional<std::string> whyRefused(const std::string& path, const MapExportOptions& options) const override;
    std::vector<std::string> files(const std::string& path, const MapExportOptions& options) const override;
    std::vector<std::string> sideFiles(const std::string& path, const MapExportOptions& options) const override;
    void write(const std::string& path, const MapExportContent& content,
               const MapExportOptions& options) const override;
    std::string text(const std::string& driver, const MapExportContent& content,
                     const MapExportOptions& options) const override;
};

// The OGR driver the extension of `path` picks (.gpkg, .shp, .geojson, .json,
// .fgb, .gml, .kml, .dxf, .csv, .sqlite, .ods, .xlsx, .tab, .mif, .geojsonl,
// .geojsons, any case), or empty.
std::string OgrDriverForName(const std::string& path);

// The layers of a map export, in the order they are written.
inline constexpr std::array<const char*, 4> kMapLayers{"lines", "connections", "merged", "unjoined_ends"};

// The files an export to `path` in the OGR format `driver` makes: `path`
// itself for the formats that hold several layers (and DXF, whose layers are
// drawing layers of one file), otherwise one file per layer named
// NAME_LAYER.EXT beside it (with their side files, e.g. .shx, .dbf, .prj),
// EXT the format's own where the name's is not one it writes (cz.dat as a
// Shapefile: cz_lines.shp, ...).
std::vector<std::string> MapExportFiles(const std::string& path, const std::string& driver);

}  // namespace mz
