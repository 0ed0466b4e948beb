// The optional libraries of the command-line program, each in a module of its
// own beside mezorin-cli: mezorin-cli-qt.so (Qt: images, PNG pictures,
// rendering the view) and mezorin-cli-gdal.so (GDAL: images, georeference,
// map exports). mezorin-cli loads a module the first time a command needs it
// (images.cpp), so that --help and runs on selection files load neither
// library; a build without Qt or GDAL has no such module. The tests link the
// modules of their build in.
//
// A module is one extern "C" function returning its table (qt_module.cpp,
// gdal_module.cpp).
#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <string>

#include "ink/colour_classes.h"
#include "session/commands.h"
#include "session/map_export.h"

namespace mz::cli {

struct QtModule {
    // A new QtImageSupport; the caller owns it (delete through ImageSupport).
    ImageSupport* (*makeImageSupport)(std::optional<int> threshold, bool invert, std::mutex* drawingLock);
    // Readies Qt's image plugins before batch workers start.
    void (*prepareForWorkers)();
    // A QGuiApplication on the offscreen platform, unless the process has one.
    void* (*beginGui)();
    void (*endGui)(void* gui);
};

struct GdalModule {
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

// Whether the module is there (linked in, or beside the program); does not
// load it.
bool HaveQt();
bool HaveGdal();

// The module's table, loaded on the first call. Throws MezorinError saying
// that `what` ("render", "--world") needs the library when its module is
// absent, or naming the module when it cannot be loaded.
const QtModule& LoadQt(const std::string& what);
const GdalModule& LoadGdal(const std::string& what);

}  // namespace mz::cli

// The one symbol each module exports for the loader.
extern "C" const mz::cli::QtModule* MezorinCliQtModule();
extern "C" const mz::cli::GdalModule* MezorinCliGdalModule();
