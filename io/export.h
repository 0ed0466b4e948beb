// Exports of the traced lines and their connections for drawing, CAD and GIS
// programs: SVG, DXF and GeoJSON.
//
// Coordinates are pixels of the raster, x to the right and y downward, the
// integer coordinate naming the centre of a pixel. A vertex of a traced line is
// the top-left corner of its 5 x 5 tracking window; the exports shift every
// vertex and every line end by (+2, +2) to the window's centre pixel, so the
// lines lie on their strokes. The .car and .kon files keep the raw vertices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/connections.h"
#include "document/geometry.h"

namespace mz {

// From the top-left corner of the tracking window to its centre pixel.
inline constexpr std::int32_t kExportShift = 2;

enum class ExportFormat { Svg, Dxf, GeoJson };

// The format chosen by the name's extension: .svg, .dxf, .geojson or .json (any
// case); nothing for any other name.
std::optional<ExportFormat> ExportFormatOf(const std::string& path);

// The links between line ends, each once: pairs (k, p) of record indices with
// p = partner of k, for k < p, plus (k, p) with p < k when p does not link back.
std::vector<std::pair<std::int32_t, std::int32_t>> ExportedLinks(const ConnectionTable& table);

// What an export contains. `rasterPng`, when not empty, is a PNG of the raster
// (width x height of the map) that the SVG shows under the lines.
struct ExportContent {
    const Hmapa& map;
    const ConnectionTable& connections;
    std::string rasterPng;
};

// SVG 1.1: the optional raster, the lines as red polylines with their numbers,
// the connections as aqua segments. The view box puts pixel centres on integer
// coordinates.
std::string SvgText(const ExportContent& content);
// ASCII DXF (AutoCAD R12): the lines as POLYLINE entities on layer "LINES" in
// index order, the connections as two-vertex POLYLINE entities on layer
// "CONNECTIONS"; layers, line type and text style in the TABLES section.
std::string DxfText(const ExportContent& content);
// GeoJSON FeatureCollection of LineString features: one per line with its
// number, end states and partners, then one per connection.
std::string GeoJsonText(const ExportContent& content);

// Writes the export chosen by the name's extension, atomically (a temporary
// file beside the target, renamed into place). Throws MezorinError for an
// unknown extension or a file that cannot be written.
void ExportResult(const std::string& path, const ExportContent& content);
// The same in the given format, whatever the name (kStandardOutput included).
void ExportResult(const std::string& path, ExportFormat format, const ExportContent& content);

}  // namespace mz
