// Exports for GIS and CAD programs written by a vector-data library (gis/,
// through GDAL/OGR): GeoPackage, Shapefile, GeoJSON, FlatGeobuf, GML, KML, DXF
// and any other vector format the library writes. The command layer knows
// only this interface; the front ends hand it an implementation when the
// program is built with the library (RunOptions::mapExport).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "document/connections.h"
#include "document/geometry.h"
#include "document/georeference.h"
#include "document/session.h"

namespace mz {

// What a map export contains.
struct MapExportContent {
    const Hmapa& map;
    const ConnectionTable& connections;  // its first connectionCount records (none before a join)
    const Georeference& georef;          // empty: x = column, y = -row
    // A height for each line, or nothing; may be shorter than the lines.
    const std::vector<std::optional<double>>& heights;
    // Where each height came from (the field height_source); null or
    // shorter: the heights came from profiles.
    const std::vector<HeightSource>* heightSources = nullptr;
};

struct MapExportOptions {
    // The library's name of the format (--format), in place of the one the
    // name's extension picks; empty: by the extension.
    std::string format;
    // Largest distance of a left-out vertex from the simplified line, in map
    // units (pixels without georeferencing); 0 keeps every vertex.
    double simplify = 0.0;
    // Lines shorter than this (map units) that are not part of a longer
    // merged line are left out; 0 keeps every line.
    double minLength = 0.0;
    // The layers are named PREFIX_lines, ... (and so are their files in the
    // formats with one layer a file); empty: lines, ...
    std::string layerPrefix;
    // The features are added to the layers of the same name an existing file
    // holds, in place of replacing them.
    bool append = false;
    // The coordinate system the features are reprojected into (WKT); empty:
    // the raster's own.
    std::string toSrsWkt;
};

class MapExportSupport {
public:
    virtual ~MapExportSupport() = default;
    // Whether an export to `path` goes through this writer: a format named by
    // `format`, or else an extension it knows (.svg stays the program's own).
    virtual bool handles(const std::string& path, const std::string& format) const = 0;
    // Why `format` is no format this writer can create, or nothing.
    virtual std::optional<std::string> whyUnknownFormat(const std::string& format) const = 0;
    // Why an export to `path` with `options` cannot be written whatever the
    // lines (the format, the name, --append for a format that cannot add to a
    // file), or nothing; checked before anything runs.
    virtual std::optional<std::string> whyRefused(const std::string& /*path*/,
                                                  const MapExportOptions& /*options*/) const {
        return std::nullopt;
    }
    // The files an export to `path` makes: `path` itself, or one file a layer
    // (NAME_lines.EXT, ...) for a format that holds one layer a file.
    virtual std::vector<std::string> files(const std::string& path, const MapExportOptions& /*options*/) const {
        return {path};
    }
    // The files beside those that an export to `path` writes or removes
    // (a Shapefile's .shx, .dbf, .prj, ...; an earlier export's that it does
    // not write are removed with it).
    virtual std::vector<std::string> sideFiles(const std::string& /*path*/, const MapExportOptions& /*options*/) const {
        return {};
    }
    // The export as the bytes of one file, for standard output: "DXF" the
    // drawing as a file of it holds, "GeoJSON" one FeatureCollection of the
    // four layers (each feature's "layer" naming its own), in the same
    // coordinates as the files. Throws MezorinError as write does.
    virtual std::string text(const std::string& driver, const MapExportContent& content,
                             const MapExportOptions& options) const = 0;
    // Writes the export; every file it makes appears complete or not at all.
    // Throws MezorinError naming the file and the problem.
    virtual void write(const std::string& path, const MapExportContent& content,
                       const MapExportOptions& options) const = 0;
};

}  // namespace mz
