// The GDAL parts of the command-line program as one table of functions:
// images read through GDAL with their georeference (GdalImageSupport), world
// files and coordinate systems, and map exports through OGR (OgrMapExport). The tests link them in (gdal_support.cpp);
// mezorin-cli loads them from the module mezorin-cli-gdal.so beside it the
// first time a command needs them (gdal_support_loader.cpp), so that runs on
// selection files, and --help, never load GDAL.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "ink/colour_classes.h"
#include "session/commands.h"
#include "session/map_export.h"

namespace mz::cli {

struct GdalModuleApi {
    // A new GdalImageSupport at this threshold rule (Otsu's threshold of each
    // image when `threshold` is not given); `others` (may be null, not owned)
    // takes what GDAL does not read, PNG pictures and rendering. The caller
    // owns the result (delete through ImageSupport).
    // With `inks`, stroke is what belongs to those colours; `scale` is the
    // working scale of every image (0: chosen from its strokes).
    ImageSupport* (*makeImageSupport)(ImageSupport* others, std::optional<int> threshold, bool invert,
                                      MessageSink* diagnostics, const std::vector<Rgb>& inks, int scale);
    // The colour classes of an image; throws MezorinError naming the file.
    std::vector<ColourClass> (*colourClasses)(const std::string& path);
    // --world FILE and --srs DEF; throw MezorinError naming what is wrong.
    std::array<double, 6> (*readWorldFile)(const std::string& path);
    std::string (*coordinateSystemWkt)(const std::string& definition);
    // The writer of map exports (GeoPackage, Shapefile, ...); lives as long
    // as the process.
    const MapExportSupport* (*mapExports)();
    // The writer of terrain models (GeoTIFF); lives as long as the process.
    const TerrainExportSupport* (*terrainExports)();
};

// Whether the GDAL parts are there (linked in, or the module beside the
// program).
bool HaveGdalModule();

// The table; mezorin-cli loads the module on the first call. Throws
// MezorinError when it cannot.
const GdalModuleApi& GdalModule();

}  // namespace mz::cli

// The table; the one symbol the module exports for the loader.
extern "C" const mz::cli::GdalModuleApi* MezorinCliGdalModule();
