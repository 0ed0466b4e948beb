// The optional libraries of the command-line program and the image work it
// does through them. Each library comes in a module of its own beside
// mezorin-cli: mezorin-cli-qt.so (Qt: images, PNG pictures, rendering the
// view) and mezorin-cli-gdal.so (GDAL: images, georeference, colour classes,
// map exports, terrain models). mezorin-cli loads a module the first time a
// command needs it (modules.cpp), so that --help and runs on selection files
// load neither library; a build without Qt or GDAL has no such module. The
// tests link the modules of their build in.
//
// A module is one extern "C" function returning its table
// (module_tables.cpp).
#pragma once

#include <array>
#include <memory>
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

// ---- the image work, each library from its module ----------------------------

struct ImageOptions {
    std::optional<int> threshold;        // Otsu's threshold of each image when not given
    bool invert = false;                 // light strokes: stroke at or above the threshold
    MessageSink* diagnostics = nullptr;  // the image library's warnings (--verbose)
    std::vector<Rgb> inks;               // --ink-colour: stroke is what belongs to these colours
    int scale = 1;                       // --scale: the working scale of images, 0 chosen for each
};

// The image work; see QtImageSupport for `drawingLock`. An operation whose
// library's module is absent fails with a message saying what it needs.
std::unique_ptr<ImageSupport> MakeImageSupport(const ImageOptions& options, std::mutex* drawingLock);

// The writer of map exports (GeoPackage, Shapefile, ...), or null without
// the GDAL module.
const MapExportSupport* MapExports();
// The writer of terrain models (GeoTIFF), or null without the GDAL module.
const TerrainExportSupport* TerrainExports();

// --colours IN: the colour classes of an image. Throws MezorinError naming
// the file.
std::vector<ColourClass> ColourClassesOf(const std::string& path);

// --world FILE and --srs DEF: throw MezorinError naming what is wrong.
std::array<double, 6> LoadWorldFile(const std::string& path);
std::string LoadCoordinateSystem(const std::string& definition);

// Readies Qt's image plugins (when the Qt module is there); call on the main
// thread before a batch starts its workers.
void PrepareForWorkers();

// Keeps a QGuiApplication on Qt's offscreen platform alive while it exists,
// unless the process already has one; text rendering needs it. Create it on
// the main thread before any worker thread renders.
class GuiScope {
public:
    GuiScope();
    ~GuiScope();
    GuiScope(const GuiScope&) = delete;
    GuiScope& operator=(const GuiScope&) = delete;

private:
    void* gui_ = nullptr;
};

}  // namespace mz::cli

// The one symbol each module exports for the loader.
extern "C" const mz::cli::QtModule* MezorinCliQtModule();
extern "C" const mz::cli::GdalModule* MezorinCliGdalModule();
