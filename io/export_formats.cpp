/*
 * Maps file extensions to export formats through one fixed table and builds the extension lists
 * used in messages. Rows with an own format are always offered, the others only when GDAL is
 * included.
 */
#include "io/export_formats.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace mz {

// Built once on first use and constant afterwards, so the row pointers handed out below stay
// valid. Row order is the order in the lists, where the first extension stands for the row.
const std::vector<ExportFormatRow>& ExportFormatTable() {
    static const std::vector<ExportFormatRow> table{
        {"SVG", {"svg"}, nullptr, ExportFormat::Svg},
        {"DXF", {"dxf"}, "DXF", ExportFormat::Dxf},
        {"GeoJSON", {"geojson", "json"}, "GeoJSON", ExportFormat::GeoJson},
        {"GeoPackage", {"gpkg"}, "GPKG", std::nullopt},
        {"Shapefile", {"shp"}, "ESRI Shapefile", std::nullopt},
        {"FlatGeobuf", {"fgb"}, "FlatGeobuf", std::nullopt},
        {"GML", {"gml"}, "GML", std::nullopt},
        {"KML", {"kml"}, "KML", std::nullopt},
        {"CSV", {"csv"}, "CSV", std::nullopt},
        {"SQLite", {"sqlite"}, "SQLite", std::nullopt},
        {"ODS", {"ods"}, "ODS", std::nullopt},
        {"XLSX", {"xlsx"}, "XLSX", std::nullopt},
        {"MapInfo", {"tab", "mif"}, "MapInfo File", std::nullopt},
        {"GeoJSONSeq", {"geojsonl", "geojsons"}, "GeoJSONSeq", std::nullopt},
    };
    return table;
}

std::vector<const ExportFormatRow*> ExportFormatsWritten(bool withGdal) {
    std::vector<const ExportFormatRow*> rows;
    for (const ExportFormatRow& row : ExportFormatTable())
        if (row.own || withGdal) rows.push_back(&row);
    return rows;
}

// The directory is cut off first, so maps.v2/sheet has no extension, while sheet.SVG is lowered to
// svg. A name ending in a dot matches no row.
const ExportFormatRow* ExportFormatRowFor(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos) return nullptr;
    std::string ext = name.substr(dot + 1);
    // The unsigned char parameter matters: tolower is undefined for negative char values other
    // than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const ExportFormatRow& row : ExportFormatTable())
        for (const char* e : row.extensions)
            if (ext == e) return &row;
    return nullptr;
}

// Without GDAL this gives ".svg, .dxf" and ".geojson". Calling back() needs at least one row,
// which the own formats guarantee.
std::pair<std::string, std::string> ExportExtensionsAndLast(bool withGdal) {
    const std::vector<const ExportFormatRow*> rows = ExportFormatsWritten(withGdal);
    std::string list;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        list += (i > 0 ? ", ." : ".") + std::string(rows[i]->extensions.front());
    return {list, "." + std::string(rows.back()->extensions.front())};
}

std::string ExportExtensionList(bool withGdal) {
    const auto [list, last] = ExportExtensionsAndLast(withGdal);
    return list + " or " + last;
}

}  // namespace mz
